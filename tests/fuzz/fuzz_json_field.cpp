// Checks json_field against a slow version that follows the reading steps one at a time
// (drop quotes, keep between the first "{" and the last "}", drop braces, split at ",",
// take the first member holding key + ":", clean it up), on arbitrary replies and keys.
// The clean-up of blank lines is spelled out here as a plain walk over the value (a line
// feed at a character boundary, the white space after it, up to its last carriage return,
// goes), and for values short enough is also checked against the plain "\n\s*\r"
// replacement, whose time grows with the square of a run of white space.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "regex/regex_wrapper.h"
#include "shell/text.h"
#include "web/reply_readers.h"

namespace {

// Last occurrence of a one-byte character at a character boundary, or -1.
long last_boundary_position(std::string_view s, char c) {
  long found = -1;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == c) found = static_cast<long>(i) + 1;
    i += (static_cast<unsigned char>(s[i]) >= 0x80 && i + 1 < s.size()) ? 2 : 1;
  }
  return found;
}

bool is_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string blank_lines_removed(std::string_view value) {
  std::string out;
  size_t i = 0;
  while (i < value.size()) {
    if (value[i] != '\n') {
      const size_t width = (static_cast<unsigned char>(value[i]) >= 0x80 && i + 1 < value.size()) ? 2 : 1;
      out.append(value.substr(i, width));
      i += width;
      continue;
    }
    size_t end = i + 1;
    size_t kept_from = i;  // after the last carriage return of the run, if any
    for (; end < value.size() && is_white_space(value[end]); ++end) {
      if (value[end] == '\r') kept_from = end + 1;
    }
    out.append(value.substr(kept_from, end - kept_from));
    i = end;
  }
  return out;
}

// Values up to this size are also cleaned with the plain pattern.
constexpr size_t kPlainPatternLimit = 1024;

std::string step_by_step(std::string_view reply, std::string_view key) {
  const std::string unquoted = text::replace_all(reply, "\"", "");
  const long open = text::find(unquoted, "{");
  const long close = last_boundary_position(unquoted, '}');
  if (open == -1 || close == -1 || close < open) return {};
  std::string kept = unquoted.substr(static_cast<size_t>(open), static_cast<size_t>(close - open - 1));
  kept = text::replace_all(text::replace_all(kept, "}", ""), "{", "");
  const std::string probe = std::string(key) + ":";
  for (const std::string& member : text::split(kept, ",")) {
    const long at = text::find(member, probe);
    if (at == -1) continue;
    std::string value = member.substr(static_cast<size_t>(at) - 1 + probe.size());
    if (value.starts_with("\r\n")) value = value.substr(2);
    if (value.ends_with("\r\n")) value.resize(value.size() - 2);
    std::string cleaned = blank_lines_removed(value);
    if (value.size() <= kPlainPatternLimit) {
      regex::RegexWrapper re;
      re.Create("\\n\\s*\\r", value);
      if (re.Replace("") != cleaned) std::abort();
    }
    return cleaned;
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first zero byte separates the key from the reply; texts end at the next zero byte.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  const std::string key = text::bytes_to_text(input.substr(0, cut));
  const std::string reply = cut == std::string_view::npos ? std::string() : text::bytes_to_text(input.substr(cut + 1));

  const std::string fast = web::json_field(reply, key);
  if (fast != step_by_step(reply, key)) std::abort();
  if (fast.size() > reply.size()) std::abort();
  return 0;
}
