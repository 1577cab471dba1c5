// Word segments of GBK text: they cover the text byte for byte, count characters as the
// article count does, and tell words from punctuation and white space.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/code_pages.h"
#include "shell/gbk_chars.h"
#include "workspace/word_segments.h"

namespace {

using text::gbk;

// Keeps only segments marked as words and cuts them back out of the bytes, so expectations can be
// written as text.
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> out;
  for (const auto& s : workspace::word_segments(text)) {
    if (s.is_word) out.push_back(text.substr(s.start, s.length));
  }
  return out;
}

TEST(WordSegments, CoverEveryByteInOrderOnCharacterBoundariesWithTheArticleCount) {
  const std::string texts[] = {
      gbk("今天天气很好，我们一起去公园散步吧！"),
      gbk("我喜欢用Python写程序, and C++ too.\r\n第二段：2024年。"),
      "plain ascii, with  spaces",
      std::string("\x81\x30") + gbk("中") + "\x80" + "z" + "\xFF\xFF" + gbk("文") + "\x81",  // bytes 936 does not map
      "",
  };
  // Segments must follow each other without gap or overlap, be non-empty and start on a character
  // boundary. Together they must end exactly at the text's end and their chars must sum to
  // char_count. The empty text passes only with no segments.
  for (const std::string& text : texts) {
    const auto segments = workspace::word_segments(text);
    std::size_t at = 0;
    long chars = 0;
    for (const auto& s : segments) {
      EXPECT_EQ(s.start, at) << text;
      EXPECT_GT(s.length, 0u) << text;
      EXPECT_TRUE(text::at_char_boundary(text, s.start)) << text;
      at = s.start + s.length;
      chars += s.chars;
    }
    EXPECT_EQ(at, text.size()) << text;
    EXPECT_EQ(chars, text::char_count(text)) << text;
  }
}

TEST(WordSegments, WordsAreChineseWordsLatinWordsAndNumbersButNeverPunctuationOrSpace) {
  // 我喜欢 splits into 我 and 喜欢, 2024 and 年 are separate words, and the punctuation between them is
  // left out.
  EXPECT_EQ(words_of(gbk("我喜欢Python，2024年！")),
            (std::vector<std::string>{gbk("我"), gbk("喜欢"), "Python", "2024", gbk("年")}));
  EXPECT_EQ(words_of("Hello, big world!"), (std::vector<std::string>{"Hello", "big", "world"}));
  EXPECT_TRUE(words_of(gbk("，。！？、 \r\n……")).empty());
}

TEST(WordSegments, TextEndsAtItsFirstZeroByte) {
  const std::string text("ab\0cd", 5);
  const auto segments = workspace::word_segments(text);
  // Only ab is segmented: the segments stop at the zero byte, covering 2 of the 5 bytes.
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].length, 2u);
}

}  // namespace
