// Splitting a long article into parts the service takes: where the cuts fall, and that the
// parts always add up to the article and never exceed the limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/code_pages.h"
#include "shell/gbk_chars.h"
#include "workspace/article_parts.h"

namespace {

using text::gbk;
using Parts = std::vector<std::string>;

// Concatenates unit the given number of times; zero or fewer gives an empty string.
std::string repeat(const std::string& unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

TEST(SplitArticle, CutsAtParagraphEndsThenSentenceEndsThenCharacters) {
  // Each case holds a description, the article, the character limit and the exact expected parts.
  // For example, "abcd\r\nef" with a limit of 5 is cut after "abcd", because taking the CR would
  // leave its LF to start the next part. The rest, "\r\nef", is then 4 characters.
  const struct {
    const char* what;
    std::string article;
    long max_chars;
    Parts parts;
  } cases[] = {
      {"empty article", "", 10, {}},
      {"fits whole", gbk("一二三。四五"), 10, {gbk("一二三。四五")}},
      {"paragraphs fill a part", "aaa\r\nbbb\r\nccc\r\n", 10, {"aaa\r\nbbb\r\n", "ccc\r\n"}},
      {"paragraph end preferred to a sentence end that fills more",
       gbk("一二三。四五\r\n六七八九\r\n"), 10, {gbk("一二三。四五\r\n"), gbk("六七八九\r\n")}},
      {"long paragraph cut at sentence ends", gbk("一二三。四五六。七八"), 6,
       {gbk("一二三。"), gbk("四五六。七八")}},
      {"ASCII ends and runs of ends", "ab?!cd;ef", 5, {"ab?!", "cd;ef"}},
      {"full-width exclamation, question mark and semicolon", gbk("甲！乙？丙；丁"), 2,
       {gbk("甲！"), gbk("乙？"), gbk("丙；"), gbk("丁")}},
      {"a line break after the end marks stays with the sentence", gbk("一二。\r\n三四五。"), 5,
       {gbk("一二。\r\n"), gbk("三四五。")}},
      {"long sentence inside a paragraph cut by characters", gbk("一。二三四五六七。八"), 5,
       {gbk("一。"), gbk("二三四五六"), gbk("七。八")}},
      {"no sentence end", gbk("一二三四五六七"), 3, {gbk("一二三"), gbk("四五六"), gbk("七")}},
      {"CR LF at the cut is never split", "abcd\r\nef", 5, {"abcd", "\r\nef"}},
      {"mixed single- and double-byte characters", gbk("a中b文c"), 3, {gbk("a中b"), gbk("文c")}},
      {"punctuation only", gbk("。。。。。。"), 4, {gbk("。。。。"), gbk("。。")}},
      {"lone lead byte at the end", "ab\x81", 2, {"ab", "\x81"}},
  };
  for (const auto& c : cases) EXPECT_EQ(workspace::split_article(c.article, c.max_chars), c.parts) << c.what;
}

TEST(SplitArticle, TwoThousandCharactersIsOnePartAndOneMoreMakesTwo) {
  const std::string sentence = gbk("我们一起去公园散步。");  // 10 characters
  const std::string exactly = repeat(sentence, 200);
  // 200 ten-character sentences make exactly 2000 characters, which the default limit keeps as a
  // single part.
  EXPECT_EQ(workspace::split_article(exactly), Parts{exactly});

  const std::string over = exactly + gbk("好");
  EXPECT_EQ(workspace::split_article(over), (Parts{exactly, gbk("好")}));

  // With no sentence end at all, 2001 characters are cut purely by count: 2000, then 1.
  const std::string unbroken = repeat(gbk("好"), 2001);
  EXPECT_EQ(workspace::split_article(unbroken), (Parts{repeat(gbk("好"), 2000), gbk("好")}));
}

// Articles of many shapes, cut at several limits: the parts join to the article, none is
// empty or over the limit, and none starts between CR and LF or inside a character.
TEST(SplitArticle, PartsJoinToTheArticleAndStayWithinTheLimit) {
  const std::string paragraph = gbk(
      "春天来了，山上的树木都发出了新芽，田野里一片嫩绿。农民们忙着耕地播种！"
      "孩子们在河边放风筝？Spring is here; the kids fly kites!城市里的人们也走出家门。");
  // The shapes are CRLF-ended paragraphs, paragraphs with no breaks, double breaks followed by a
  // 2500-character unbroken run, line breaks alone, a run of commas, and repeated byte pairs
  // ending in a single lone byte.
  const std::string articles[] = {
      repeat(paragraph + "\r\n", 40),
      repeat(paragraph, 40),
      repeat(paragraph + "\r\n\r\n", 25) + repeat(gbk("长"), 2500),
      repeat("\r\n", 1500),
      repeat(gbk("，"), 4500),
      repeat("a\xFF", 3000) + "\x81",
  };
  for (const std::string& article : articles) {
    // Limits go down to 2, the smallest that still lets a CRLF pair, counted as two characters,
    // sit whole in one part.
    for (const long max_chars : {2000L, 777L, 50L, 2L}) {
      const Parts parts = workspace::split_article(article, max_chars);
      std::string joined;
      for (const std::string& part : parts) {
        EXPECT_FALSE(part.empty());
        EXPECT_LE(text::char_count(part), max_chars);
        // Checked before the part is appended, so every part must start on a character boundary of
        // the original article.
        EXPECT_TRUE(text::at_char_boundary(article, joined.size()));
        // No part may begin with the LF of a pair whose CR ended the previous part.
        EXPECT_FALSE(joined.size() > 0 && joined.back() == '\r' && part.front() == '\n');
        joined += part;
      }
      EXPECT_EQ(joined, article) << "max " << max_chars;
    }
  }
}

TEST(SplitArticle, ParagraphsThatFitAreNeverCut) {
  const std::string paragraph = repeat(gbk("字"), 300) + gbk("。") + "\r\n";  // 303 characters
  const std::string article = repeat(paragraph, 20);
  const Parts parts = workspace::split_article(article);
  ASSERT_EQ(parts.size(), 4u);  // six paragraphs (1818 characters) to a part
  // Each part's byte length is a whole multiple of one paragraph's, so no paragraph was cut. Seven
  // paragraphs would be 2121 characters, so 20 paragraphs split as 6, 6, 6 and 2.
  for (const std::string& part : parts) EXPECT_EQ(part.size() % paragraph.size(), 0u);
}

}  // namespace
