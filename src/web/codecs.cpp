#include "web/codecs.h"

#include <algorithm>

#include "web/codec_converter.h"
#include "web/ecma_string_literal.h"

namespace web {
namespace {

bool all_ascii(std::string_view bytes) {
  unsigned char any_high = 0;
  for (const char c : bytes) any_high |= static_cast<unsigned char>(c);
  return any_high < 0x80;
}

// Both code pages the client uses agree with ASCII on 0x00-0x7F, which makes pure-ASCII
// text (most replies) cheap to convert without a converter.
bool ascii_compatible(int code_page) { return code_page == kCodePageGbk || code_page == kCodePageUtf8; }

void decode_into(std::string_view bytes, int code_page, std::u16string& out) {
  if (ascii_compatible(code_page) && all_ascii(bytes)) {
    out.append(bytes.begin(), bytes.end());
    return;
  }
  codec::decode(bytes, code_page, out);
}

std::string_view up_to_zero(std::string_view bytes) {
  const size_t zero = bytes.find('\0');
  return zero == std::string_view::npos ? bytes : bytes.substr(0, zero);
}

std::u16string_view up_to_zero(std::u16string_view wide) {
  const size_t zero = wide.find(u'\0');
  return zero == std::u16string_view::npos ? wide : wide.substr(0, zero);
}

// GBK bytes of the right single quotation mark "’", which stands in for the apostrophe
// while the text is evaluated.
constexpr std::string_view kRightQuote = "\xA1\xAF";
constexpr std::string_view kLineBreakMark = "{$}";

// Width of the character starting at i under the byte-text convention: a byte of 0x80 or
// more starts a two-byte character.
size_t char_width(std::string_view s, size_t i) {
  return (static_cast<unsigned char>(s[i]) >= 0x80 && i + 1 < s.size()) ? 2 : 1;
}

// The text replacements that come before the evaluation, in one pass: every CR LF becomes
// "{$}", a leading CR left over is dropped, every "\u" becomes "%u" and every apostrophe
// becomes "’". All of them step over double-byte characters, as separate passes would:
// each replaces whole characters, so character boundaries do not move.
std::string prepare_for_evaluation(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  size_t i = 0;
  if (text.size() >= 1 && text[0] == '\r' && !(text.size() >= 2 && text[1] == '\n')) i = 1;
  while (i < text.size()) {
    const char c = text[i];
    const size_t w = char_width(text, i);
    if (w == 2) {
      out.append(text.substr(i, 2));
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out.append(kLineBreakMark);
      i += 2;
      continue;
    } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'u') {
      out.append("%u");
      i += 2;
      continue;
    } else if (c == '\'') {
      out.append(kRightQuote);
    } else {
      out.push_back(c);
    }
    i += w;
  }
  return out;
}

// After the evaluation: every "’" back to an apostrophe, then every "{$}" to CR LF. One
// pass suffices because neither replacement can create the other's search text.
std::string restore_after_evaluation(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size();) {
    const size_t w = char_width(text, i);
    if (w == 2) {
      if (text.substr(i, 2) == kRightQuote) {
        out.push_back('\'');
      } else {
        out.append(text.substr(i, 2));
      }
    } else if (text.compare(i, kLineBreakMark.size(), kLineBreakMark) == 0) {
      out.append("\r\n");
      i += kLineBreakMark.size();
      continue;
    } else {
      out.push_back(text[i]);
    }
    i += w;
  }
  return out;
}

}  // namespace

std::u16string multibyte_to_wide(std::string_view bytes, int code_page) {
  std::u16string out;
  decode_into(up_to_zero(bytes), code_page, out);
  return out;
}

std::string wide_to_multibyte(std::u16string_view wide, int code_page) {
  wide = up_to_zero(wide);
  std::string out;
  if (ascii_compatible(code_page) &&
      std::all_of(wide.begin(), wide.end(), [](char16_t u) { return u < 0x80; })) {
    out.assign(wide.begin(), wide.end());
    return out;
  }
  codec::encode(wide, code_page, out);
  return out;
}

std::string utf8_to_gbk(std::string_view utf8) {
  return wide_to_multibyte(multibyte_to_wide(utf8, kCodePageUtf8), kCodePageGbk);
}

std::string gbk_to_utf8(std::string_view gbk_text) {
  return wide_to_multibyte(multibyte_to_wide(gbk_text, kCodePageGbk), kCodePageUtf8);
}

std::string url_encode(std::string_view text, bool keep_unreserved, bool as_utf8) {
  if (text.empty()) return {};
  const std::string utf8 = as_utf8 ? gbk_to_utf8(text) : std::string();
  const std::string_view bytes = as_utf8 ? std::string_view(utf8) : text;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    const bool unreserved = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                            b == '-' || b == '.';
    if (keep_unreserved && unreserved) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0x0F]);
    }
  }
  return out;
}

std::string decode_u_escapes(std::string_view text) {
  const std::string prepared = prepare_for_evaluation(up_to_zero(text));

  std::string decoded;
  std::u16string source;
  decode_into(prepared, kCodePageGbk, source);
  if (auto value = ecma::single_quoted_literal_value(source)) {
    decoded = wide_to_multibyte(ecma::unescape(*value), kCodePageGbk);
  }
  // A failed evaluation, or one that gave nothing, reads the prepared bytes as UTF-16LE.
  if (decoded.empty()) decoded = utf16le_to_text(prepared);
  return restore_after_evaluation(decoded);
}

std::string utf16le_to_text(std::string_view bytes) {
  size_t at = 0;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE)
    at = 2;  // a byte-order mark is not part of the text
  std::u16string wide;
  wide.reserve((bytes.size() - at) / 2);
  for (; at + 1 < bytes.size(); at += 2) {  // an odd last byte is dropped
    wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                         (static_cast<unsigned char>(bytes[at + 1]) << 8)));
  }
  return wide_to_multibyte(wide, kCodePageGbk);
}

long char_count(std::string_view gbk_text) {
  gbk_text = up_to_zero(gbk_text);
  if (all_ascii(gbk_text)) return static_cast<long>(gbk_text.size());
  thread_local std::u16string wide;  // reused so counting on every keystroke allocates nothing
  wide.clear();
  if (!codec::decode(gbk_text, kCodePageGbk, wide)) return 0;
  return static_cast<long>(wide.size());
}

}  // namespace web
