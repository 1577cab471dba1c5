/*
 * Writes each byte as two hex digits, high half first, taken from an upper- or lower-case digit
 * string.
 */
#include "shell/hex.h"

namespace text {

void append_hex_byte(std::string& out, unsigned char byte, HexCase letters) {
  const char* digits = letters == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  out.push_back(digits[byte >> 4]);
  out.push_back(digits[byte & 0x0F]);
}

std::string hex_encode(std::string_view bytes, HexCase letters) {
  std::string out;
  // Exactly two characters per byte: 0xA5 gives 'a' (0xA5 >> 4 = 10) then '5' (0xA5 & 0x0F).
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) append_hex_byte(out, static_cast<unsigned char>(c), letters);
  return out;
}

}  // namespace text
