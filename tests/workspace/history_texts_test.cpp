// How history texts are packed, and how they are searched: on GBK characters, never on a
// byte pair that straddles two characters.
#include <gtest/gtest.h>

#include <string>

#include "shell/code_pages.h"
#include "workspace/history_texts.h"

namespace {

using text::gbk;

// Each case packs the two texts, then unpacks them with their exact sizes. The cases cover empty
// sides, embedded zero bytes and texts of more than 9000 bytes. `out` starts as "left over", so
// the equality check also shows that unpack_texts replaces what `out` held rather than appending
// to it.
TEST(HistoryTexts, PackedTextsComeBackByteForByte) {
  const struct {
    const char* what;
    std::string before, after;
  } cases[] = {
      {"both empty", "", ""},
      {"empty after", gbk("今天天气很好"), ""},
      {"empty before", "", gbk("今日天气不错")},
      {"zero bytes and bytes 936 does not map", std::string("a\0b\x81\x30\xFF", 6), std::string("\0\0", 2)},
      {"long texts", std::string(9000, 'x') + gbk("结尾"), gbk("开头") + std::string(9000, 'y')},
  };
  for (const auto& c : cases) {
    const std::string packed = workspace::pack_texts(c.before, c.after);
    // Even two empty texts pack to a non-empty stream. An empty result is how pack_texts refuses
    // input, as the largest-entry check in the next test relies on.
    ASSERT_FALSE(packed.empty()) << c.what;
    std::string out = "left over";
    ASSERT_TRUE(workspace::unpack_texts(packed, c.before.size(), c.after.size(), out)) << c.what;
    EXPECT_EQ(out, c.before + c.after) << c.what;
  }
}

// "before text" is 11 bytes and "after text" is 10, so 11 and 10 are the true sizes. Each check
// changes one thing: a size off by one either way, one flipped byte, the last three bytes dropped,
// or no stream at all with zero sizes claimed.
TEST(HistoryTexts, WrongSizesOrDamagedDataAreRefused) {
  const std::string packed = workspace::pack_texts("before text", "after text");
  std::string out;
  EXPECT_FALSE(workspace::unpack_texts(packed, 11, 9, out)) << "shorter than stored";
  EXPECT_FALSE(workspace::unpack_texts(packed, 11, 11, out)) << "longer than stored";
  std::string damaged = packed;
  // XOR with the non-zero mask 0x5A makes sure the middle byte differs from what was packed.
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x5A);
  EXPECT_FALSE(workspace::unpack_texts(damaged, 11, 10, out));
  EXPECT_FALSE(workspace::unpack_texts(packed.substr(0, packed.size() - 3), 11, 10, out)) << "cut short";
  EXPECT_FALSE(workspace::unpack_texts("", 0, 0, out)) << "no stream at all";
}

// The lengths are supplied alongside the packed bytes, so unpack_texts must refuse impossible ones
// before sizing a buffer from them. A capacity under 4096 after each refusal shows no allocation
// followed the claimed sizes. The wrap case is SIZE_MAX + 2, which wraps to 1 if added naively.
TEST(HistoryTexts, LengthsNoClientWritesAreRefusedBeforeAnyMemoryIsTaken) {
  const std::string packed = workspace::pack_texts("before text", "after text");
  const std::size_t max = workspace::kMaxEntryTextBytes;
  const struct {
    const char* what;
    std::size_t before, after;
  } cases[] = {
      {"4e18 bytes", 4'000'000'000'000'000'000ull, 10},
      {"3 GB", 11, 3'000'000'000ull},
      {"a sum that wraps around", static_cast<std::size_t>(-1), 2},
      {"one byte over the most an entry holds", max + 1, 0},
      {"more than the packed bytes can inflate to", max / 2, max / 2},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_FALSE(workspace::unpack_texts(packed, c.before, c.after, out)) << c.what;
    EXPECT_LT(out.capacity(), std::size_t{4096}) << c.what << ": memory was taken for it";
  }
  // The plausibility check takes signed lengths, so a negative length on either side is refused.
  // The true 11 and 10 against the real packed size pass.
  EXPECT_FALSE(workspace::plausible_text_lengths(-1, 0, packed.size()));
  EXPECT_FALSE(workspace::plausible_text_lengths(0, -1, packed.size()));
  EXPECT_TRUE(workspace::plausible_text_lengths(11, 10, packed.size()));
  // The most the packer takes is also the most the reader accepts.
  const std::string largest(max, 'x');
  const std::string packed_largest = workspace::pack_texts(largest, "");
  ASSERT_FALSE(packed_largest.empty());
  std::string out;
  EXPECT_TRUE(workspace::unpack_texts(packed_largest, max, 0, out));
  EXPECT_TRUE(workspace::pack_texts(largest, "y").empty()) << "one byte more is not packed";
}

// The needle is only compared at character boundaries of the text. A byte pair that is a valid
// character but sits across two characters is skipped, yet the same pair is still found later
// where it starts a character. Latin case is not folded, and % and _ have no wildcard meaning.
TEST(HistoryTexts, SearchMatchesWholeCharactersOnly) {
  // In "你好" (C4 E3 BA C3) the middle bytes E3 BA are a character of their own.
  const std::string straddling("\xE3\xBA");
  // These preconditions establish that the straddling pair is itself one valid character. A false
  // result below can then come only from the boundary rule, not from malformed input.
  ASSERT_EQ(text::char_count(straddling), 1);
  ASSERT_NE(text::gbk_to_utf8(straddling), "?");
  const struct {
    const char* what;
    std::string text, needle;
    bool found;
  } cases[] = {
      {"Chinese word", gbk("我们去公园散步"), gbk("公园"), true},
      {"absent word", gbk("我们去公园散步"), gbk("学校"), false},
      {"empty needle", gbk("任何文字"), "", true},
      {"empty text", "", "a", false},
      {"character pair across two characters", gbk("你好"), straddling, false},
      {"same pair where it is a character", gbk("你") + straddling, straddling, true},
      {"found later after a straddling candidate", gbk("你好") + straddling, straddling, true},
      {"ASCII after double-byte characters", gbk("中文") + "ab", "ab", true},
      {"trail byte that looks like ASCII", std::string("\x81\x41"), "A", false},
      {"Latin letters in their own case", "Hello World", "world", false},
      {"percent and underscore are plain characters", "50% off_sale", "% off_", true},
      {"percent is not a wildcard", "50 off", "%", false},
  };
  for (const auto& c : cases) EXPECT_EQ(workspace::contains_text(c.text, c.needle), c.found) << c.what;
}

}  // namespace
