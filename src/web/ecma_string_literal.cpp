#include "web/ecma_string_literal.h"

namespace web::ecma {
namespace {

int hex_value(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Value of `count` hex digits at s[at], or -1 when they are not all there.
long hex_run(std::u16string_view s, size_t at, size_t count) {
  if (at + count > s.size()) return -1;
  long v = 0;
  for (size_t k = 0; k < count; ++k) {
    const int d = hex_value(s[at + k]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

bool is_line_terminator(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }
bool is_octal(char16_t c) { return c >= u'0' && c <= u'7'; }

}  // namespace

std::optional<std::u16string> single_quoted_literal_value(std::u16string_view body) {
  std::u16string value;
  value.reserve(body.size());
  const size_t n = body.size();
  size_t i = 0;
  while (i < n) {
    const char16_t c = body[i];
    if (is_line_terminator(c) || c == u'\'') return std::nullopt;
    if (c != u'\\') {
      value.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 >= n) return std::nullopt;  // would escape the closing quote
    const char16_t e = body[i + 1];
    i += 2;
    switch (e) {
      case u'b': value.push_back(u'\b'); break;
      case u't': value.push_back(u'\t'); break;
      case u'n': value.push_back(u'\n'); break;
      case u'v': value.push_back(u'\v'); break;
      case u'f': value.push_back(u'\f'); break;
      case u'r': value.push_back(u'\r'); break;
      case u'x': {
        const long v = hex_run(body, i, 2);
        if (v < 0) {
          value.push_back(u'x');  // lenient: an incomplete \x stands for "x"
        } else {
          value.push_back(static_cast<char16_t>(v));
          i += 2;
        }
        break;
      }
      case u'u': {
        const long v = hex_run(body, i, 4);
        if (v < 0) {
          value.push_back(u'u');  // lenient: an incomplete \u stands for "u"
        } else {
          value.push_back(static_cast<char16_t>(v));
          i += 4;
        }
        break;
      }
      default:
        if (is_line_terminator(e)) return std::nullopt;  // no line continuation before ES5
        if (is_octal(e)) {
          // Legacy octal: \0 to \377. A first digit 0-3 takes up to two more octal
          // digits, 4-7 up to one more.
          unsigned v = e - u'0';
          const size_t more = e <= u'3' ? 2 : 1;
          for (size_t k = 0; k < more && i < n && is_octal(body[i]); ++k, ++i) v = v * 8 + (body[i] - u'0');
          value.push_back(static_cast<char16_t>(v));
        } else {
          value.push_back(e);  // \' \" \\ and every other character stand for themselves
        }
        break;
    }
  }
  return value;
}

std::u16string unescape(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const size_t n = text.size();
  for (size_t k = 0; k < n;) {
    const char16_t c = text[k];
    if (c == u'%') {
      if (k + 6 <= n && text[k + 1] == u'u') {
        const long v = hex_run(text, k + 2, 4);
        if (v >= 0) {
          out.push_back(static_cast<char16_t>(v));
          k += 6;
          continue;
        }
      }
      const long v = hex_run(text, k + 1, 2);
      if (v >= 0) {
        out.push_back(static_cast<char16_t>(v));
        k += 3;
        continue;
      }
    }
    out.push_back(c);
    ++k;
  }
  return out;
}

}  // namespace web::ecma
