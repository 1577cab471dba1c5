// Stepping through GBK text one character at a time. A byte of 0x80 or more starts a
// two-byte character whatever its second byte is; a lone such byte at the very end is a
// character of its own. Every search, split and match of the client walks text this way, so
// that nothing ever starts on the second byte of a character.
#pragma once

#include <cstddef>
#include <string_view>

namespace text {

constexpr bool starts_double_byte(unsigned char byte) { return byte >= 0x80; }

// Width of the character that starts at byte index i (i < s.size()): 2 for a lead byte with
// a byte after it, else 1.
constexpr std::size_t char_width(std::string_view s, std::size_t i) {
  return (starts_double_byte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

// Whether byte index j (j <= s.size()) is where a character starts, found without walking
// from the front: a byte below 0x80 always ends a character (alone, or as a second byte),
// so the run of bytes of 0x80 or more right before j pairs up from its start, and j is a
// boundary exactly when that run is even.
constexpr bool at_char_boundary(std::string_view s, std::size_t j) {
  std::size_t k = j;
  while (k > 0 && starts_double_byte(static_cast<unsigned char>(s[k - 1]))) --k;
  return (j - k) % 2 == 0;
}

// The longest start of `s` of at most `max_bytes` bytes that ends between two characters:
// a cut that would fall inside a character leaves that whole character out.
constexpr std::string_view cut_between_chars(std::string_view s, std::size_t max_bytes) {
  if (s.size() <= max_bytes) return s;
  return s.substr(0, at_char_boundary(s, max_bytes) ? max_bytes : max_bytes - 1);
}

}  // namespace text
