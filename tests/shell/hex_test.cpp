// Hex digits both ways: digests and %XX escapes out, escape sequences in.
#include "shell/hex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each byte becomes two digits, high half first, lower case unless HexCase::Upper is asked for:
// "az" is 0x61 0x7A, so "617a".
TEST(Hex, EncodesTwoDigitsPerByteHighHalfFirst) {
  struct Case {
    std::string bytes;
    const char* lower;
    const char* upper;
  };
  const std::vector<Case> cases = {
      {"", "", ""},
      {std::string("\0", 1), "00", "00"},
      {"\x0F\xF0", "0ff0", "0FF0"},
      {"\xAB\xCD\xEF", "abcdef", "ABCDEF"},
      {"az", "617a", "617A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::hex_encode(c.bytes), c.lower);
    EXPECT_EQ(text::hex_encode(c.bytes, text::HexCase::Upper), c.upper);
  }
  // append_hex_byte adds to what is already in the string, which is how a %XX escape is built
  // after its "%".
  std::string escaped = "%";
  text::append_hex_byte(escaped, 0x0A, text::HexCase::Upper);
  EXPECT_EQ(escaped, "%0A");
}

// hex_value_at reads exactly count digits from position at. It gives -1 if any of them is not a
// hex digit or the run reaches past the end, and 0 when no digits are asked for. Bytes of 0x80 or
// more are never digits.
TEST(Hex, ReadsRunsOfDigitsInEitherCaseAndRefusesShortOrBadRuns) {
  struct Case {
    const char* what;
    std::string text;
    size_t at, count;
    long expected;
  };
  const std::vector<Case> cases = {
      {"two digits", "%4a", 1, 2, 0x4A},
      {"upper-case digits", "%4A", 1, 2, 0x4A},
      {"four digits", "\\u4E2D", 2, 4, 0x4E2D},
      {"largest four-digit value", "FFFF", 0, 4, 0xFFFF},
      {"no digits asked for", "x", 0, 0, 0},
      {"a non-digit inside the run", "4G", 0, 2, -1},
      {"run past the end", "4", 0, 2, -1},
      {"start past the end", "4", 5, 1, -1},
      {"byte of 0x80 or more", "\xC1" "1", 0, 2, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::hex_value_at(std::string_view(c.text), c.at, c.count), c.expected) << c.what;
  }
  // UTF-16 units: a unit whose low byte looks like a digit is not one.
  EXPECT_EQ(text::hex_value_at(std::u16string_view(u"00e9"), 0, 4), 0xE9);
  EXPECT_EQ(text::hex_value_at(std::u16string_view(u"\u0130" "1"), 0, 2), -1);
  EXPECT_EQ(text::hex_digit_value(u'\u0141'), -1);  // low byte 0x41 is "A"
}

}  // namespace
