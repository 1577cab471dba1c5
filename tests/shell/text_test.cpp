/*
 * Tests the byte-string helpers on double-byte GBK text: find and contains, replace_all, split,
 * trim, bytes_to_text, ascii_lower, number_text and round_half_away. Each test is a table of
 * inputs and expected outputs run in a loop, with the case's name or input printed when it fails.
 * Every helper that matches or folds bytes must walk the text one character at a time, so a lead
 * byte such as 0x81 or 0xD6 carries the next byte with it. A match therefore never starts on a
 * second byte or spans two characters.
 */
#include "shell/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// GBK bytes used below: 中 = D6 D0, 文 = CE C4, full-width space = A1 A1.
const std::string kZhong = "\xD6\xD0";
const std::string kWen = "\xCE\xC4";
const std::string kFullSpace = "\xA1\xA1";

// The start and the result are both one-based, and an expected -1 means not found.
struct FindCase {
  const char* what;
  std::string haystack;
  std::string needle;
  long start;
  bool ignore_case;
  long expected;
};

TEST(TextFind, GivesOneBasedPositionsAndNeverStartsInsideACharacter) {
  // In the last case 0x81 takes the following 0x22 as its second byte although that byte is no
  // valid trail byte, so the quote at position 2 is skipped and the match is at 4.
  const std::vector<FindCase> cases = {
      {"first match", "abcabc", "bc", 1, false, 2},
      {"from a later start", "abcabc", "bc", 3, false, 5},
      {"start below one counts as one", "abc", "a", -5, false, 1},
      {"start past the end", "abc", "a", 4, false, -1},
      {"not found", "abc", "x", 1, false, -1},
      {"empty needle is never found", "abc", "", 1, false, -1},
      {"empty haystack", "", "a", 1, false, -1},
      {"needle longer than haystack", "ab", "abc", 1, false, -1},
      {"case differs", "ABC", "b", 1, false, -1},
      {"case ignored", "ABC", "b", 1, true, 2},
      {"double-byte character found", "a" + kZhong + kWen, kWen, 1, false, 4},
      // D6 D0 D6 D0: the bytes D0 D6 occur at position 2 but straddle two characters.
      {"match across a character boundary is skipped", kZhong + kZhong, "\xD0\xD6", 1, false, -1},
      // 0x81 0x41 is one character whose second byte is "A": "A" must not be found inside it.
      {"ASCII second byte is not a match", "\x81" "A" "A", "A", 1, false, 3},
      {"ASCII second byte is not a match when ignoring case", "\x81" "a" "A", "a", 1, true, 3},
      {"second byte of the needle compared exactly", "\x81" "a", "\x81" "A", 1, true, -1},
      {"lone lead byte at the end is still a character start", "ab\x81", "\x81", 1, false, 3},
      {"stepping past a lone lead byte ends the search", "a\x81", "b", 1, false, -1},
      {"invalid trail byte still makes a pair", "\x81\x22x\x22", "\x22", 1, false, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::find(c.haystack, c.needle, c.start, c.ignore_case), c.expected) << c.what;
  }
  // contains uses the same character-aligned search: D0 D6 straddles the two copies of kZhong and
  // is not found.
  EXPECT_TRUE(text::contains("a" + kZhong, kZhong));
  EXPECT_FALSE(text::contains(kZhong + kZhong, "\xD0\xD6"));
}

TEST(TextReplaceAll, ReplacesLeftToRightWithoutRescanning) {
  struct Case {
    const char* what;
    std::string subject, from, to;
    bool ignore_case;
    std::string expected;
  };
  // Scanning resumes after each replacement, so "aa" with a→aa gives "aaaa" rather than growing
  // forever, and "aaa" with aa→b takes the match at 1 and leaves one "a", giving "ba".
  const std::vector<Case> cases = {
      {"every occurrence", "a,b,c", ",", ";", false, "a;b;c"},
      {"replacement holding the search text is not rescanned", "aa", "a", "aa", false, "aaaa"},
      {"overlapping occurrences taken left to right", "aaa", "aa", "b", false, "ba"},
      {"empty search text leaves the subject", "abc", "", "x", false, "abc"},
      {"removal", "a\"b\"", "\"", "", false, "ab"},
      {"case ignored", "aAa", "A", "b", true, "bbb"},
      {"never inside a double-byte character", kZhong + kZhong, "\xD0\xD6", "X", false, kZhong + kZhong},
      {"double-byte search text", "a" + kZhong + "b" + kZhong, kZhong, kWen, false, "a" + kWen + "b" + kWen},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::replace_all(c.subject, c.from, c.to, c.ignore_case), c.expected) << c.what;
  }
}

TEST(TextSplit, KeepsEmptyPartsExceptAfterTheLastSeparator) {
  using Items = std::vector<std::string>;
  struct Case {
    std::string subject, separator;
    Items expected;
  };
  // An empty part after the last separator is dropped, but only that one: "a," gives {"a"}, "a,,"
  // gives {"a",""}, "," gives {""}, and an empty subject gives no parts.
  const std::vector<Case> cases = {
      {"", ",", {}},
      {"a", ",", {"a"}},
      {"a,b", ",", {"a", "b"}},
      {",a", ",", {"", "a"}},
      {"a,,b", ",", {"a", "", "b"}},
      {"a,", ",", {"a"}},
      {"a,,", ",", {"a", ""}},
      {",", ",", {""}},
      {"a; b; c", "; ", {"a", "b", "c"}},
      {kZhong + kZhong, "\xD0\xD6", {kZhong + kZhong}},
      {"a" + kZhong + "b", kZhong, {"a", "b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::split(c.subject, c.separator), c.expected) << "[" << c.subject << "] at [" << c.separator << "]";
  }
}

TEST(TextTrim, RemovesOnlySpacesAndFullWidthSpacesAtBothEnds) {
  struct Case {
    const char* what;
    std::string subject, expected;
  };
  // Only the ASCII space and the A1 A1 pair count, and the pair only where it begins on a
  // character boundary. In B0 A1 A1 A1 the second A1 belongs to B0, and in C4 A1 A1 the final A1
  // is a lone byte, so it stays.
  const std::vector<Case> cases = {
      {"ASCII spaces", "  a b  ", "a b"},
      {"full-width spaces", kFullSpace + "a" + kFullSpace, "a"},
      {"mixed", " " + kFullSpace + " a " + kFullSpace, "a"},
      {"tabs and line breaks stay", "\ta\r\n", "\ta\r\n"},
      {"only spaces", " " + kFullSpace + " ", ""},
      {"empty", "", ""},
      // B0 A1 A1 A1 is the character B0A1 followed by a full-width space.
      {"full-width space after a character whose second byte is A1", "\xB0\xA1" + kFullSpace, "\xB0\xA1"},
      // C4 A1 A1: the character C4A1, then a lone A1 that is not a full-width space.
      {"second byte A1 followed by a lone A1 stays", "\xC4\xA1\xA1", "\xC4\xA1\xA1"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::trim(c.subject), c.expected) << c.what;
}

// The length-taking constructor is needed to put a zero byte inside the string; a string holding
// only a zero gives an empty result.
TEST(TextBytes, EndAtTheFirstZeroByte) {
  EXPECT_EQ(text::bytes_to_text(std::string("ab\0cd", 5)), "ab");
  EXPECT_EQ(text::bytes_to_text(std::string("\0", 1)), "");
  EXPECT_EQ(text::bytes_to_text("abc"), "abc");
}

// Only A to Z change. In 81 41 41 the first 41 is the second byte of a pair and keeps its case,
// and only the one after it becomes "a".
TEST(TextAsciiLower, FoldsAsciiLettersOnly) {
  EXPECT_EQ(text::ascii_lower("AbC-Z"), "abc-z");
  // 0x81 0x41 is one character; its second byte must not be folded.
  EXPECT_EQ(text::ascii_lower("\x81" "AA"), "\x81" "Aa");
  EXPECT_EQ(text::ascii_lower(kZhong), kZhong);
}

// Printing as %.13g: 0.1+0.2 shows as 0.3 because thirteen significant digits hide the binary
// error, 2/3 shows thirteen digits, and 1234567890123 has thirteen digits and prints in full. 1e15
// and 1e-5 switch to exponent form with at least two exponent digits.
TEST(TextNumbers, PrintLikePercentThirteenGAndRoundHalvesAwayFromZero) {
  struct Case {
    double value;
    const char* expected;
  };
  const std::vector<Case> printed = {
      {0, "0"},       {3, "3"},       {-42, "-42"},      {0.1 + 0.2, "0.3"}, {1.5, "1.5"},
      {1e15, "1e+15"}, {1234567890123.0, "1234567890123"}, {2.0 / 3, "0.6666666666667"}, {1e-5, "1e-05"},
  };
  for (const auto& c : printed) EXPECT_EQ(text::number_text(c.value), c.expected) << c.value;

  struct Round {
    double value;
    int decimals;
    double expected;
  };
  // Halves go away from zero for both signs. 2.675 and 1.005 are expected to round up although the
  // nearest doubles lie just below the half, and negative decimals round to tens, so 125 gives
  // 130.
  const std::vector<Round> rounded = {
      {2.5, 0, 3},     {-2.5, 0, -3},  {1.4, 0, 1},       {0.5, 0, 1},       {-0.5, 0, -1},
      {2.675, 2, 2.68}, {1.005, 2, 1.01}, {-1.005, 2, -1.01}, {1.2345, 3, 1.235}, {125, -1, 130},
  };
  for (const auto& c : rounded) {
    EXPECT_DOUBLE_EQ(text::round_half_away(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
  }
}

}  // namespace
