#include "web/ecma_string_literal.h"

#include "shell/hex.h"

namespace web::ecma {
namespace {

// Value of `count` hex digits at s[at], or -1 when they are not all there.
long hex_run(const char16_t* s, size_t n, size_t at, size_t count) {
  return text::hex_value_at(std::u16string_view(s, n), at, count);
}

bool is_line_terminator(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }
bool is_octal(char16_t c) { return c >= u'0' && c <= u'7'; }

// Units that need a closer look inside a literal body; everything else is copied as is.
bool is_literal_special(char16_t c) {
  if (c > u'\\') return c == 0x2028 || c == 0x2029;
  return c == u'\\' || c == u'\'' || c == u'\n' || c == u'\r';
}

}  // namespace

std::optional<std::u16string> single_quoted_literal_value(std::u16string_view body) {
  const char16_t* s = body.data();
  const size_t n = body.size();
  std::u16string value(n, u'\0');  // no escape makes the text longer
  char16_t* o = value.data();
  size_t i = 0;
  while (i < n) {
    const char16_t c = s[i];
    if (!is_literal_special(c)) {
      *o++ = c;
      ++i;
      continue;
    }
    if (c != u'\\') return std::nullopt;  // a line terminator, or a quote ending the literal early
    if (i + 1 >= n) return std::nullopt;  // would escape the closing quote
    const char16_t e = s[i + 1];
    i += 2;
    switch (e) {
      case u'b': *o++ = u'\b'; break;
      case u't': *o++ = u'\t'; break;
      case u'n': *o++ = u'\n'; break;
      case u'v': *o++ = u'\v'; break;
      case u'f': *o++ = u'\f'; break;
      case u'r': *o++ = u'\r'; break;
      case u'x': {
        const long v = hex_run(s, n, i, 2);
        if (v < 0) {
          *o++ = u'x';  // lenient: an incomplete \x stands for "x"
        } else {
          *o++ = static_cast<char16_t>(v);
          i += 2;
        }
        break;
      }
      case u'u': {
        const long v = hex_run(s, n, i, 4);
        if (v < 0) {
          *o++ = u'u';  // lenient: an incomplete \u stands for "u"
        } else {
          *o++ = static_cast<char16_t>(v);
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
          for (size_t k = 0; k < more && i < n && is_octal(s[i]); ++k, ++i) v = v * 8 + (s[i] - u'0');
          *o++ = static_cast<char16_t>(v);
        } else {
          *o++ = e;  // \' \" \\ and every other character stand for themselves
        }
        break;
    }
  }
  value.resize(static_cast<size_t>(o - value.data()));
  return value;
}

std::u16string unescape(std::u16string_view text) {
  const char16_t* s = text.data();
  const size_t n = text.size();
  std::u16string out(n, u'\0');  // every escape shrinks
  char16_t* o = out.data();
  size_t k = 0;
  while (k < n) {
    const char16_t c = s[k];
    if (c != u'%') {
      *o++ = c;
      ++k;
      continue;
    }
    if (k + 6 <= n && s[k + 1] == u'u') {
      const long v = hex_run(s, n, k + 2, 4);
      if (v >= 0) {
        *o++ = static_cast<char16_t>(v);
        k += 6;
        continue;
      }
    }
    const long v = hex_run(s, n, k + 1, 2);
    if (v >= 0) {
      *o++ = static_cast<char16_t>(v);
      k += 3;
      continue;
    }
    *o++ = u'%';
    ++k;
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

std::optional<std::u16string> evaluate_ascii_reply(std::string_view ascii) {
  const auto* s = reinterpret_cast<const unsigned char*>(ascii.data());
  const size_t n = ascii.size();
  std::u16string out(n + n / 2 + 1, u'\0');  // CR LF gives three units for two bytes, all else shrinks
  char16_t* o = out.data();
  auto hex_at = [ascii](size_t at, size_t count) { return text::hex_value_at(ascii, at, count); };
  // A leading CR that is not part of a CR LF is dropped before anything else.
  size_t i = (n >= 1 && s[0] == '\r' && !(n >= 2 && s[1] == '\n')) ? 1 : 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c >= 0x80 || c == '%' || c == '\n') return std::nullopt;
    if (c == '\r') {
      if (i + 1 >= n || s[i + 1] != '\n') return std::nullopt;
      *o++ = u'{';  // CR LF stands as "{$}" until the very end
      *o++ = u'$';
      *o++ = u'}';
      i += 2;
      continue;
    }
    if (c == '\'') {
      *o++ = 0x2019;  // stands for the apostrophe until the very end
      ++i;
      continue;
    }
    if (c != '\\') {
      *o++ = c;
      ++i;
      continue;
    }
    if (i + 1 >= n) return std::nullopt;
    const unsigned char e = s[i + 1];
    long v = -1;
    switch (e) {
      case 'u':  // "\u" became "%u"; unescape() takes it with four hex digits
        v = hex_at(i + 2, 4);
        if (v < 0) return std::nullopt;
        *o++ = static_cast<char16_t>(v);
        i += 6;
        continue;
      case 'b': *o++ = u'\b'; break;
      case 't': *o++ = u'\t'; break;
      case 'n': *o++ = u'\n'; break;
      case 'v': *o++ = u'\v'; break;
      case 'f': *o++ = u'\f'; break;
      case 'r': *o++ = u'\r'; break;
      case '\'': *o++ = 0x2019; break;
      case '\\':
        if (i + 2 < n && s[i + 2] == 'u') return std::nullopt;  // "\\u": the "\u" became "%u"
        *o++ = u'\\';
        break;
      case 'x':
        v = hex_at(i + 2, 2);
        if (v < 0) {
          *o++ = u'x';
          break;
        }
        if (v == '%') return std::nullopt;
        *o++ = static_cast<char16_t>(v);
        i += 4;
        continue;
      case '%':
      case '\r':
      case '\n':
        return std::nullopt;
      default:
        if (e >= 0x80) return std::nullopt;  // a double-byte character: the general route decodes it
        if (e >= '0' && e <= '7') {
          size_t at = i + 2;
          unsigned octal = e - '0';
          const size_t more = e <= '3' ? 2 : 1;
          for (size_t k = 0; k < more && at < n && s[at] >= '0' && s[at] <= '7'; ++k, ++at) octal = octal * 8 + (s[at] - '0');
          if (octal == '%') return std::nullopt;
          *o++ = static_cast<char16_t>(octal);
          i = at;
          continue;
        }
        *o++ = e;
        break;
    }
    i += 2;
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

}  // namespace web::ecma
