#include "regex/compiled_pattern.h"

#include <algorithm>
#include <vector>

#include "shell/gbk_chars.h"
#include "shell/per_thread.h"

namespace regex {
namespace {

uint32_t compile_options(bool case_sensitive, bool multi_line) {
  // Closer to ECMAScript than PCRE2's Perl defaults: "$" only at the very end, "[]" and
  // "[^]" allowed, \u and \x in their ECMAScript forms, a reference to an unset group
  // matches the empty text. No UTF or UCP: the subject is GBK bytes, and \s must stay the
  // six ASCII white-space characters, never 0x85 or 0xA0.
  uint32_t options = PCRE2_DOLLAR_ENDONLY | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF;
  if (!case_sensitive) options |= PCRE2_CASELESS;
  if (multi_line) options |= PCRE2_MULTILINE;
  return options;
}

bool is_ascii_letter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool is_ascii_digit(unsigned char b) { return b >= '0' && b <= '9'; }

// PCRE2 sees bytes, but a pattern may hold double-byte characters whose second byte is
// ASCII (0x81 0x5C ends in a backslash, 0x81 0x41 in "A"). Such a byte belongs to its
// character: punctuation is escaped so that it cannot act as "\", "[", "|" or "{", and,
// when case is ignored, a letter is wrapped in a case-sensitive group, since ignoring case
// folds ASCII letters only. A backslash before a double-byte character is dropped: the
// escaped character is the character itself.
std::string second_bytes_literal(std::string_view pattern, bool ignore_case) {
  std::string out;
  out.reserve(pattern.size() + 8);
  bool in_class = false;
  const size_t n = pattern.size();
  for (size_t i = 0; i < n; ++i) {
    auto b = static_cast<unsigned char>(pattern[i]);
    if (b == '\\' && i + 1 < n) {
      if (!text::starts_double_byte(static_cast<unsigned char>(pattern[i + 1]))) {
        out.append(pattern.substr(i, 2));
        ++i;
        continue;
      }
      b = static_cast<unsigned char>(pattern[++i]);
    }
    if (text::char_width(pattern, i) == 2) {
      const auto trail = static_cast<unsigned char>(pattern[++i]);
      out.push_back(static_cast<char>(b));
      if (trail >= 0x80 || is_ascii_digit(trail)) {
        out.push_back(static_cast<char>(trail));
      } else if (is_ascii_letter(trail)) {
        if (ignore_case && !in_class) out.append("(?-i:");
        out.push_back(static_cast<char>(trail));
        if (ignore_case && !in_class) out.push_back(')');
      } else {
        out.push_back('\\');
        out.push_back(static_cast<char>(trail));
      }
      continue;
    }
    out.push_back(static_cast<char>(b));
    if (in_class) {
      if (b == ']') in_class = false;
    } else if (b == '[') {
      in_class = true;  // "[]" and "[^]" close at once, as ECMAScript and the options agree
    }
  }
  return out;
}

CompiledPattern compile(std::string_view given, bool case_sensitive, bool multi_line) {
  const std::string adjusted = second_bytes_literal(given, !case_sensitive);
  const std::string_view pattern = adjusted;
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  if (context == nullptr) return nullptr;
  // CR and LF end lines, as ECMAScript's line terminators do in GBK text; NEL (0x85) does
  // not, since in GBK it is the first byte of a character.
  pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   compile_options(case_sensitive, multi_line), &error, &error_offset, context);
  pcre2_compile_context_free(context);
  if (code == nullptr) return nullptr;
  return CompiledPattern(code, [](const pcre2_code* c) { pcre2_code_free(const_cast<pcre2_code*>(c)); });
}

struct CacheEntry {
  std::string pattern;
  bool case_sensitive;
  bool multi_line;
  CompiledPattern code;
};

constexpr size_t kCacheSize = 8;

}  // namespace

CompiledPattern compile_cached(std::string_view pattern, bool case_sensitive, bool multi_line) {
  std::vector<CacheEntry>& cache = shell::per_thread<std::vector<CacheEntry>>();  // most recently used first
  for (size_t i = 0; i < cache.size(); ++i) {
    const CacheEntry& e = cache[i];
    if (e.case_sensitive == case_sensitive && e.multi_line == multi_line && e.pattern == pattern) {
      if (i != 0) std::rotate(cache.begin(), cache.begin() + static_cast<long>(i), cache.begin() + static_cast<long>(i) + 1);
      return cache.front().code;
    }
  }
  CompiledPattern code = compile(pattern, case_sensitive, multi_line);
  if (code == nullptr) return nullptr;  // invalid patterns are not worth remembering
  if (cache.size() == kCacheSize) cache.pop_back();
  cache.insert(cache.begin(), CacheEntry{std::string(pattern), case_sensitive, multi_line, code});
  return code;
}

}  // namespace regex
