/*
 * Checks text conversion between UTF-8, GBK and UTF-16 through the free functions of text: how
 * many UTF-16 units decoded GBK text holds, "?" for anything GBK cannot hold, round trips, and
 * reading little-endian UTF-16 byte buffers. text::gbk turns source literals into GBK bytes so the
 * cases stay readable. In every case an embedded zero ends the text, and whatever follows it is
 * ignored.
 */
#include "shell/code_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using text::gbk;

// char_count decodes the bytes and counts UTF-16 units. "ab\0cd" gives 2 because decoding stops at
// the zero. A trailing lead byte with no second byte still counts as one unit.
TEST(CharCount, CountsUtf16UnitsOfTheDecodedText) {
  struct Case {
    std::string text;
    long expected;
  };
  const std::vector<Case> cases = {
      {gbk("中a"), 2},
      {"", 0},
      {"abc", 3},
      {std::string("ab\0cd", 5), 2},
      {"a\x81", 2},  // a lone lead byte still decodes to one replacement character
  };
  for (const auto& c : cases) EXPECT_EQ(text::char_count(c.text), c.expected) << c.text;

  std::string article;
  // Each round adds one double-byte character and one ASCII byte, so 1000 rounds give 1000 × 2 =
  // 2000 units.
  for (int i = 0; i < 1000; ++i) article += gbk("中") + "a";
  EXPECT_EQ(text::char_count(article), 2000);
}

TEST(CodePageConversion, DefaultIgnorableCharactersBecomeQuestionMarksToo) {
  const struct {
    const char* utf8;
    const char* gbk;
  } cases[] = {
      {"a\u200Bb", "a?b"},  // zero-width space
      {"a\u2061b", "a?b"},  // function application
      {"\uFEFFx", "?x"},    // byte-order mark
      {"so\u00ADft", "so?ft"},  // soft hyphen
      {"a\u200D\u200Cb", "a??b"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::utf8_to_gbk(c.utf8), c.gbk) << c.gbk;
}

TEST(CodePageConversion, RoundTripsAndSubstitutesQuestionMarks) {
  const std::string utf8 = "a中文€·’";
  EXPECT_EQ(text::utf8_to_gbk(utf8), "a\xD6\xD0\xCE\xC4\x80\xA1\xA4\xA1\xAF");
  EXPECT_EQ(text::gbk_to_utf8(text::utf8_to_gbk(utf8)), utf8);
  // Outside the BMP: one "?" for each of its two UTF-16 units, as Windows writes it.
  EXPECT_EQ(text::utf8_to_gbk("a\xF0\x9F\x98\x80" "b"), "a??b");
  EXPECT_EQ(text::utf8_to_gbk("\xE0\xB8\x81"), "?");             // Thai is not in GBK
  EXPECT_EQ(text::utf8_to_gbk("a\xFF" "b"), "a?b");               // malformed UTF-8
  // The zero in "ab\0cd" ends the input, so "cd" never reaches the output.
  EXPECT_EQ(text::utf8_to_gbk(std::string("ab\0cd", 5)), "ab");

  // multibyte_to_wide takes the source code page. Called without one, as on the next line, it
  // reads UTF-8, so each byte of a GBK character is malformed and becomes its own U+FFFD.
  EXPECT_EQ(text::multibyte_to_wide(std::string("a\0b", 3), text::kCodePageGbk), u"a");
  EXPECT_EQ(text::multibyte_to_wide(gbk("中")), u"\xFFFD\xFFFD") << "GBK bytes read as UTF-8 are malformed";
  EXPECT_EQ(text::wide_to_multibyte(std::u16string(u"x\0y", 3)), "x");
  // A high surrogate with no low one after it cannot be encoded and turns into a single "?".
  EXPECT_EQ(text::wide_to_multibyte(u"\xD800"), "?");  // a lone surrogate
  EXPECT_EQ(text::wide_to_multibyte(u"中", text::kCodePageUtf8), "中");
  // 59999 is not a code page the converter knows, and the result is empty rather than a guess.
  EXPECT_EQ(text::multibyte_to_wide("abc", 59999), u"") << "unknown code page gives empty text";
}

// Bytes are taken in pairs, low byte first: "\x2D\x4E" is unit 0x4E2D. A leading FF FE is skipped,
// an odd last byte is dropped, and a zero unit ends the text. The result is GBK, as gbk("中文") in
// the expected column shows.
TEST(Utf16LeToText, ReadsLittleEndianUnits) {
  struct Case {
    const char* what;
    std::string bytes, expected;
  };
  const std::vector<Case> cases = {
      {"ASCII", std::string("A\0B\0", 4), "AB"},
      {"Chinese", "\x2D\x4E\x87\x65", gbk("中文")},
      {"byte-order mark skipped", "\xFF\xFE" + std::string("A\0", 2), "A"},
      {"odd last byte dropped", std::string("A\0B", 3), "A"},
      {"zero unit ends the text", std::string("A\0\0\0B\0", 6), "A"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text::utf16le_to_text(c.bytes), c.expected) << c.what;
}

}  // namespace
