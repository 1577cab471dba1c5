// Hexadecimal digits for bytes: digests shown as text, %XX escapes, and the hex runs of
// escape sequences (\xXX, \uXXXX, %uXXXX).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace text {

enum class HexCase { Lower, Upper };

// The two digits of one byte, appended to `out`, high half first.
void append_hex_byte(std::string& out, unsigned char byte, HexCase letters);

// Two digits per byte: sha256 and md5 digests as text.
std::string hex_encode(std::string_view bytes, HexCase letters = HexCase::Lower);

namespace detail {
struct HexValues {
  signed char value[128];
  constexpr HexValues() : value() {
    for (int c = 0; c < 128; ++c) value[c] = -1;
    for (int c = '0'; c <= '9'; ++c) value[c] = static_cast<signed char>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) value[c] = static_cast<signed char>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) value[c] = static_cast<signed char>(c - 'A' + 10);
  }
};
inline constexpr HexValues kHexValues;
}  // namespace detail

// Value of one hex digit, either case; -1 for any other unit. A table look-up: escape
// decoding calls this for every digit of every reply.
template <typename Char>
constexpr int hex_digit_value(Char unit) {
  using Unsigned = std::make_unsigned_t<Char>;
  const auto code = static_cast<Unsigned>(unit);
  return code < 128 ? detail::kHexValues.value[code] : -1;
}

// Value of the `count` hex digits at s[at]; -1 when they are not all there.
template <typename Char>
constexpr long hex_value_at(std::basic_string_view<Char> s, std::size_t at, std::size_t count) {
  if (at > s.size() || count > s.size() - at) return -1;
  long value = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const int digit = hex_digit_value(s[at + k]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace text
