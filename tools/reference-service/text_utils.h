// Small text helpers of the reference service: code pages, form and cookie parsing,
// digests and random tokens.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace refsvc {

// ICU "windows-936" conversions. Unmappable characters become "?".
std::string utf8_to_gbk(std::string_view utf8);
std::string gbk_to_utf8(std::string_view gbk);
bool is_valid_utf8(std::string_view bytes);

// Percent-decoding as a form reader does it: "%XX" becomes the byte, "+" becomes a space.
std::string percent_decode(std::string_view text);

// A form or query string "a=1&b=2" as name -> value, both percent-decoded; the first
// occurrence of a name wins. Values that are not valid UTF-8 are taken as GBK and converted,
// so the result is always UTF-8.
std::map<std::string, std::string> parse_form(std::string_view form);

// The raw (undecoded) value of a field in a form or query string; empty when absent.
std::string raw_form_value(std::string_view form, std::string_view name);

// The value of a cookie in a Cookie header ("a=1; b=2"); the first one of that name.
std::string cookie_value(std::string_view cookie_header, std::string_view name);

std::string md5_hex(std::string_view bytes);
std::string sha256_hex(std::string_view bytes);
std::string base64_encode(std::string_view bytes);

// Random bytes as lower-case hex (2 * bytes characters).
std::string random_hex(std::size_t bytes);
// A page token in standard Base64, so it may hold "+" and "/".
std::string random_token();
// n random decimal digits.
std::string random_digits(std::size_t n);

// Number of Unicode characters of UTF-8 text.
std::size_t utf8_length(std::string_view utf8);
std::u32string utf8_to_u32(std::string_view utf8);
std::string u32_to_utf8(std::u32string_view text);

}  // namespace refsvc
