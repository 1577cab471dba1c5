#include "web/codecs.h"

#include "shell/code_pages.h"
#include "shell/cut_at_zero.h"
#include "shell/gbk_chars.h"
#include "shell/hex.h"
#include "web/codec_escapes.h"
#include "web/ecma_string_literal.h"

namespace web {
namespace {

// The text replacements that come before the evaluation, in one pass: every CR LF becomes
// "{$}", a leading CR left over is dropped, every "\u" becomes "%u" and every apostrophe
// becomes "’". All of them step over double-byte characters, as separate passes would:
// each replaces whole characters, so character boundaries do not move.
//
// Writes GBK bytes when Unit is char. When Unit is char16_t the input must be ASCII, and
// the result is written directly as the UTF-16 that decoding those bytes would give
// (ASCII stays, "’" is U+2019), which saves a pass for the common all-ASCII reply.
// `out` needs room for 2 * n units; returns the number written.
template <typename Unit>
size_t prepare_into(const unsigned char* s, size_t n, Unit* out) {
  Unit* o = out;
  size_t i = (n >= 1 && s[0] == '\r' && !(n >= 2 && s[1] == '\n')) ? 1 : 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (text::starts_double_byte(c)) {
      *o++ = static_cast<Unit>(c);
      if (i + 1 < n) *o++ = static_cast<Unit>(s[i + 1]);
      i += 2;
    } else if (c == '\r' && i + 1 < n && s[i + 1] == '\n') {
      *o++ = '{';
      *o++ = '$';
      *o++ = '}';
      i += 2;
    } else if (c == '\\' && i + 1 < n && s[i + 1] == 'u') {
      *o++ = '%';
      *o++ = 'u';
      i += 2;
    } else if (c == '\'') {
      if constexpr (sizeof(Unit) == 1) {
        *o++ = static_cast<Unit>(0xA1);
        *o++ = static_cast<Unit>(0xAF);
      } else {
        *o++ = static_cast<Unit>(0x2019);
      }
      ++i;
    } else {
      *o++ = static_cast<Unit>(c);
      ++i;
    }
  }
  return static_cast<size_t>(o - out);
}

std::string prepare_for_evaluation(std::string_view text) {
  std::string out(2 * text.size(), '\0');  // no replacement more than doubles its bytes
  out.resize(prepare_into(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.data()));
  return out;
}

// After the evaluation: every "’" back to an apostrophe, then every "{$}" to CR LF. One
// pass suffices because neither replacement can create the other's search text.
std::string restore_after_evaluation(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  std::string out(n, '\0');  // both replacements shrink
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (text::starts_double_byte(c)) {
      if (c == 0xA1 && i + 1 < n && s[i + 1] == 0xAF) {
        *o++ = '\'';
      } else {
        *o++ = c;
        if (i + 1 < n) *o++ = s[i + 1];
      }
      i += 2;
    } else if (c == '{' && i + 2 < n && s[i + 1] == '$' && s[i + 2] == '}') {
      *o++ = '\r';
      *o++ = '\n';
      i += 3;
    } else {
      *o++ = c;
      ++i;
    }
  }
  out.resize(static_cast<size_t>(o - reinterpret_cast<unsigned char*>(out.data())));
  return out;
}

}  // namespace

std::string url_encode(std::string_view text, UrlEncoding encoding) {
  if (text.empty()) return {};
  const std::string utf8 = encoding.as_utf8 ? text::gbk_to_utf8(text) : std::string();
  const std::string_view bytes = encoding.as_utf8 ? std::string_view(utf8) : text;
  std::string out;
  out.reserve(bytes.size() * 3);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    const bool unreserved = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                            b == '-' || b == '.';
    if (encoding.keep_unreserved && unreserved) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      text::append_hex_byte(out, b, text::HexCase::Upper);
    }
  }
  return out;
}

std::string decode_u_escapes_general(std::string_view text) {
  text = text::up_to_first_zero(text);
  std::u16string source;
  if (text::is_ascii(text)) {
    source.resize(2 * text.size());
    source.resize(prepare_into(reinterpret_cast<const unsigned char*>(text.data()), text.size(), source.data()));
  } else {
    source = text::multibyte_to_wide(prepare_for_evaluation(text), text::kCodePageGbk);
  }

  std::string decoded;
  if (auto value = ecma::single_quoted_literal_value(source)) {
    decoded = text::wide_to_multibyte(ecma::unescape(*value), text::kCodePageGbk);
  }
  // A failed evaluation, or one that gave nothing, reads the prepared bytes as UTF-16LE.
  if (decoded.empty()) decoded = text::utf16le_to_text(prepare_for_evaluation(text));
  return restore_after_evaluation(decoded);
}

std::string decode_u_escapes(std::string_view text) {
  text = text::up_to_first_zero(text);
  // Most replies are ASCII with \u escapes: one pass gives their code units directly.
  if (auto units = ecma::evaluate_ascii_reply(text)) {
    const std::string decoded = text::wide_to_multibyte(*units, text::kCodePageGbk);
    if (!decoded.empty()) return restore_after_evaluation(decoded);
  }
  return decode_u_escapes_general(text);
}

}  // namespace web
