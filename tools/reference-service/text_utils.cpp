/*
 * Byte-level helpers for the service: converting between UTF-8 and code page 936 (GBK) with ICU,
 * checking and decoding UTF-8, splitting form bodies and cookie headers, hex digests through
 * OpenSSL's EVP interface, base64, and random ids, tokens and digits from RAND_bytes. Conversions
 * return an empty string on any ICU failure, and the random helpers throw std::runtime_error when
 * RAND_bytes fails. Form values that are not valid UTF-8 are taken as GBK and converted, so
 * callers get UTF-8 either way.
 */
#include "text_utils.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unicode/ucnv.h>

#include <array>
#include <stdexcept>

namespace refsvc {
namespace {

// Starts with four bytes per input byte plus 16; on overflow ucnv_convert reports the needed
// length, and one byte more leaves room for the terminator it writes. Other failures give an empty
// string, like empty input.
std::string convert(const char* to, const char* from, std::string_view text) {
  if (text.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  std::string out(text.size() * 4 + 16, '\0');
  int32_t n = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()), text.data(),
                           static_cast<int32_t>(text.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    out.assign(static_cast<std::size_t>(n) + 1, '\0');
    n = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()), text.data(),
                     static_cast<int32_t>(text.size()), &status);
  }
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(n));
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two lower-case hex digits per digest byte: 32 for MD5, 64 for SHA-256.
std::string digest_hex(const EVP_MD* md, std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), out.data(), &len, md, nullptr);
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < len; ++i) {
    hex += digits[out[i] >> 4];
    hex += digits[out[i] & 15];
  }
  return hex;
}

std::string random_bytes(std::size_t n) {
  std::string bytes(n, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(n)) != 1)
    throw std::runtime_error("no random bytes");
  return bytes;
}

std::string_view trim_spaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string utf8_to_gbk(std::string_view utf8) { return convert("windows-936", "UTF-8", utf8); }
std::string gbk_to_utf8(std::string_view gbk) { return convert("UTF-8", "windows-936", gbk); }

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t extra;
    // The lead byte sets how many continuation bytes follow; 0x80 to 0xC1 and 0xF5 upward are
    // rejected, which covers stray continuation bytes.
    if (c < 0x80) extra = 0;
    else if (c >= 0xC2 && c <= 0xDF) extra = 1;
    else if (c >= 0xE0 && c <= 0xEF) extra = 2;
    else if (c >= 0xF0 && c <= 0xF4) extra = 3;
    else return false;
    // A sequence cut off by the end fails: "\xC3" alone needs one more byte, and 0 + 1 >= 1.
    if (i + extra >= bytes.size() && extra > 0) return false;
    for (std::size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

// "+" becomes a space and "%" with two hex digits becomes that byte, so "a%20b" gives "a b"; "%zz"
// or a "%" too near the end stays literal.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
               hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::map<std::string, std::string> parse_form(std::string_view form) {
  std::map<std::string, std::string> fields;
  std::size_t pos = 0;
  // Empty input gives no fields; an item without '=' gets an empty value, empty items from "&&"
  // are skipped, and for a repeated name emplace keeps the first value.
  while (pos <= form.size() && !form.empty()) {
    std::size_t amp = form.find('&', pos);
    std::string_view item = form.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
    if (!item.empty()) {
      std::size_t eq = item.find('=');
      std::string name = percent_decode(item.substr(0, eq));
      std::string value = eq == std::string_view::npos ? std::string() : percent_decode(item.substr(eq + 1));
      if (!is_valid_utf8(value)) value = gbk_to_utf8(value);
      fields.emplace(std::move(name), std::move(value));
    }
    if (amp == std::string_view::npos) break;
    pos = amp + 1;
  }
  return fields;
}

// Returns the first matching value still percent-encoded, exactly as sent; names are compared raw
// and items without '=' never match.
std::string raw_form_value(std::string_view form, std::string_view name) {
  std::size_t pos = 0;
  while (pos < form.size()) {
    std::size_t amp = form.find('&', pos);
    std::string_view item = form.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
    std::size_t eq = item.find('=');
    if (eq != std::string_view::npos && item.substr(0, eq) == name) return std::string(item.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    pos = amp + 1;
  }
  return {};
}

// Trims spaces and tabs around each item, name and value, so in "a=1; b = 2" b gives "2"; the
// first match wins and nothing is decoded.
std::string cookie_value(std::string_view header, std::string_view name) {
  std::size_t pos = 0;
  while (pos < header.size()) {
    std::size_t semi = header.find(';', pos);
    std::string_view item = trim_spaces(
        header.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos));
    std::size_t eq = item.find('=');
    if (eq != std::string_view::npos && trim_spaces(item.substr(0, eq)) == name)
      return std::string(trim_spaces(item.substr(eq + 1)));
    if (semi == std::string_view::npos) break;
    pos = semi + 1;
  }
  return {};
}

std::string md5_hex(std::string_view bytes) { return digest_hex(EVP_md5(), bytes); }
std::string sha256_hex(std::string_view bytes) { return digest_hex(EVP_sha256(), bytes); }

// Base64 with '=' padding: "M" gives "TQ==", "Ma" gives "TWE=" and "Man" gives "TWFu".
std::string base64_encode(std::string_view bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                 static_cast<unsigned char>(bytes[i + 2]);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  if (i + 1 == bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string random_hex(std::size_t bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : random_bytes(bytes)) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

std::string random_token() {
  // Retry until the token carries both "+" and "/", so clients that forget to
  // percent-encode it are caught every time, not one run in four.
  for (;;) {
    // 18 bytes are a multiple of three, so the token is 24 characters with no '=' padding.
    std::string token = base64_encode(random_bytes(18));
    if (token.find('+') != std::string::npos && token.find('/') != std::string::npos) return token;
  }
}

std::string random_digits(std::size_t n) {
  std::string out;
  // Draws another n bytes whenever skipped bytes left the string short.
  while (out.size() < n) {
    // Bytes of 250 and above are skipped so every digit is equally likely.
    for (unsigned char b : random_bytes(n)) {
      if (out.size() < n && b < 250) out += static_cast<char>('0' + b % 10);
    }
  }
  return out;
}

// Decodes by the lead byte's high bits. An invalid lead byte becomes U+FFFD and decoding moves on
// one byte, while a sequence cut off at the end adds one U+FFFD and stops. C3 A9 gives (0x03 << 6)
// | 0x29 = 0xE9.
std::u32string utf8_to_u32(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    std::size_t extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; extra = 1; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; extra = 2; }
    else if ((c >> 3) == 30) { cp = c & 0x07; extra = 3; }
    else { out += U'\uFFFD'; ++i; continue; }
    if (i + extra >= s.size() && extra > 0) { out += U'\uFFFD'; break; }
    for (std::size_t k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += cp;
    i += extra + 1;
  }
  return out;
}

// Picks one to four bytes by code point range; 0xE9 is below 0x800 and gives C3 A9.
std::string u32_to_utf8(std::u32string_view text) {
  std::string out;
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Counts code points as utf8_to_u32 decodes them, so each invalid lead byte counts as one.
std::size_t utf8_length(std::string_view utf8) { return utf8_to_u32(utf8).size(); }

}  // namespace refsvc
