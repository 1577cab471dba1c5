// Stepping through GBK text: where characters start, walking forwards or looking back.
#include "shell/gbk_chars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every character start found by walking from the front with char_width.
std::vector<size_t> starts_walking_forward(std::string_view s) {
  // Each step moves by the width of the character at i. A wrong width shows up as a wrong start
  // list, and a width of 0 would never advance the loop.
  std::vector<size_t> starts;
  for (size_t i = 0; i < s.size(); i += text::char_width(s, i)) starts.push_back(i);
  return starts;
}

// The same starts are found two ways: walking forward with char_width, and asking at_char_boundary
// at every index, which has to look back. For "a\xD6\xD0\xCE\xC4b", 0 is ASCII, 1 pairs with 2, 3
// pairs with 4 and 5 is "b", so the starts are {0, 1, 3, 5}.
TEST(GbkChars, ForwardWidthsAndBackwardBoundariesAgree) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<size_t> starts;
  };
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"ASCII only", "ab", {0, 1}},
      {"one double-byte character", "\xD6\xD0", {0}},
      {"ASCII second byte belongs to its character", "\x81" "A" "A", {0, 2}},
      {"second byte of 0x80 or more", "\xB0\xA1\xA1\xA1", {0, 2}},
      {"lone lead byte at the end is a character", "a\x81", {0, 1}},
      {"run of high bytes pairs up from its start", "a\xD6\xD0\xCE\xC4" "b", {0, 1, 3, 5}},
      {"odd run ends with a pair taking the next ASCII byte", "\xD6\xD0\x81" "x" "y", {0, 2, 4}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(starts_walking_forward(c.text), c.starts) << c.what;
    std::vector<size_t> boundaries;
    // Every index is asked, so a boundary reported inside a character fails the comparison too.
    for (size_t j = 0; j < c.text.size(); ++j) {
      if (text::at_char_boundary(c.text, j)) boundaries.push_back(j);
    }
    EXPECT_EQ(boundaries, c.starts) << c.what;
  }
}

// cut_between_chars returns a prefix that is never longer than the limit and ends on a character
// boundary. For "a\xD6\xD0\xCE\xC4" with a limit of 2, bytes 1–2 form one character, so a cut at 2
// is fine, but... the cut at 2 falls after "a\xD6", inside that character, so only "a" is kept.
TEST(GbkChars, ACutEndsBetweenCharactersAndNeverPastTheLimit) {
  struct Case {
    const char* what;
    std::string text;
    size_t max_bytes;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {"shorter than the limit stays whole", "a\xD6\xD0", 8, "a\xD6\xD0"},
      {"exactly the limit stays whole", "a\xD6\xD0", 3, "a\xD6\xD0"},
      {"ASCII is cut at the limit", "abcdef", 4, "abcd"},
      {"a cut after a whole character", "\xD6\xD0\xCE\xC4", 2, "\xD6\xD0"},
      {"a cut inside a character leaves it out", "a\xD6\xD0\xCE\xC4", 2, "a"},
      {"an ASCII second byte stays with its lead byte", "\x81" "A" "B", 1, ""},
      {"a lone lead byte at the end counts as one character", "ab\x81", 2, "ab"},
      {"a limit of zero keeps nothing", "\xD6\xD0", 0, ""},
  };
  for (const auto& c : cases) {
    const std::string_view kept = text::cut_between_chars(c.text, c.max_bytes);
    EXPECT_EQ(std::string(kept), c.kept) << c.what;
    // The bound is the smaller of the limit and the text's length, since text under the limit
    // stays whole.
    EXPECT_LE(kept.size(), c.max_bytes < c.text.size() ? c.max_bytes : c.text.size()) << c.what;
    EXPECT_TRUE(text::at_char_boundary(c.text, kept.size())) << c.what;
  }
}

// Every byte from 0x80 up counts as a lead byte, including 0x80 and 0xFF at the two ends of the
// range.
TEST(GbkChars, OnlyBytesOf0x80OrMoreStartADoubleByteCharacter) {
  EXPECT_FALSE(text::starts_double_byte(0x00));
  EXPECT_FALSE(text::starts_double_byte(0x7F));
  EXPECT_TRUE(text::starts_double_byte(0x80));
  EXPECT_TRUE(text::starts_double_byte(0xFF));
}

}  // namespace
