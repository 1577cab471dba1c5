// The changes of a rewrite as pairs of before and after spans, from the same comparison
// that gives the rate.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shell/code_pages.h"
#include "workspace/rewrite_changes.h"

namespace {

using text::gbk;

// Each pair as its two texts, in UTF-8 for readable failures.
std::vector<std::pair<std::string, std::string>> pair_texts(const std::string& before, const std::string& after) {
  // The spans in each pair are byte offsets into the GBK inputs. They are cut there and only then
  // turned into UTF-8.
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& pair : workspace::compare_rewrite(before, after).pairs) {
    out.emplace_back(text::gbk_to_utf8(before.substr(pair.before.start, pair.before.length)),
                     text::gbk_to_utf8(after.substr(pair.after.start, pair.after.length)));
  }
  return out;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Each case lists the pairs expected in text order. Punctuation-only differences give no pair, and
// uneven word counts give one pair that spans the words between.
TEST(ChangePairs, PairTheRemovedWordsWithTheWordsThatTookTheirPlace) {
  const struct {
    const char* what;
    std::string before, after;
    Pairs pairs;
  } cases[] = {
      {"identical", gbk("今天天气很好。"), gbk("今天天气很好。"), {}},
      {"one word replaced", gbk("今天天气非常好。"), gbk("今天天气十分好。"), {{"非常", "十分"}}},
      {"two changes apart", "the quick brown fox jumps", "the slow brown dog jumps", {{"quick", "slow"}, {"fox", "dog"}}},
      {"as many words replaced as removed: a change per word", gbk("我们今天去公园"), gbk("他们昨天去公园"),
       {{"我们", "他们"}, {"今天", "昨天"}}},
      {"two words for one: one change over the punctuation between", "a bye, moon z", "a hello z",
       {{"bye, moon", "hello"}}},
      {"one word for two", "a big z", "a very large z", {{"big", "very large"}}},
      {"removed word: the after side is empty", gbk("我们今天一起去公园"), gbk("我们一起去公园"), {{"今天", ""}}},
      {"inserted word: the before side is empty", gbk("我们一起去公园"), gbk("我们今天一起去公园"), {{"", "今天"}}},
      {"everything new", "", "hello world", {{"", "hello world"}}},
      {"everything gone", "hello world", "", {{"hello world", ""}}},
      {"a number changed inside Chinese", gbk("共有2023人参加"), gbk("共有2024人参加"), {{"2023", "2024"}}},
      {"punctuation alone is no change", gbk("今天很好，我们去。"), gbk("今天很好！我们去……"), {}},
  };
  // The case's description is printed on a failure, so it is clear which case broke.
  for (const auto& c : cases) EXPECT_EQ(pair_texts(c.before, c.after), c.pairs) << c.what;
}

// An empty side still has a position: the byte just after the last unchanged word on that side.
TEST(ChangePairs, EmptySidesSitJustAfterTheLastUnchangedWord) {
  const std::string before = gbk("我们今天一起去公园");
  const std::string after = gbk("我们一起去公园");
  const auto pairs = workspace::compare_rewrite(before, after).pairs;
  ASSERT_EQ(pairs.size(), 1u);
  // start counts GBK bytes (4 for "我们"), while box_start counts UTF-16 units (2) of the same text.
  EXPECT_EQ(pairs[0].after.start, gbk("我们").size());
  EXPECT_EQ(pairs[0].after.length, 0u);
  EXPECT_EQ(pairs[0].after.box_start, 2u);
  // Swapping the arguments turns the removal into an insertion, so the empty side moves to before.
  const auto inserted = workspace::compare_rewrite(after, before).pairs;
  ASSERT_EQ(inserted.size(), 1u);
  EXPECT_EQ(inserted[0].before.start, gbk("我们").size());
  EXPECT_EQ(inserted[0].before.box_start, 2u);
  // Nothing unchanged before it: the start of the text.
  EXPECT_EQ(workspace::compare_rewrite("", "abc").pairs.at(0).before, workspace::TextSpan{});
}

// The inputs are GBK with CRLF. The boxes hold UTF-16 with LF only, so each CRLF shifts box
// offsets by one unit less than byte offsets.
TEST(ChangePairs, BoxSpansCountUtf16UnitsWithEachCrLfAsOneLineFeed) {
  const std::string before = gbk("第一段。\r\n第二段非常好。\r\n\r\n结尾“好”有Cafe");
  const std::string after = gbk("第一段。\r\n第二段十分好。\r\n\r\n结尾“好”有Tea");
  // The boxes' text: line feeds only.
  const std::u16string before_box = u"第一段。\n第二段非常好。\n\n结尾“好”有Cafe";
  const std::u16string after_box = u"第一段。\n第二段十分好。\n\n结尾“好”有Tea";
  const auto pairs = workspace::compare_rewrite(before, after).pairs;
  ASSERT_FALSE(pairs.empty());
  // For every pair, the byte span and the box span must show the same text on each side.
  for (const auto& pair : pairs) {
    EXPECT_EQ(text::gbk_to_utf8(before.substr(pair.before.start, pair.before.length)),
              text::wide_to_multibyte(before_box.substr(pair.before.box_start, pair.before.box_length), text::kCodePageUtf8));
    EXPECT_EQ(text::gbk_to_utf8(after.substr(pair.after.start, pair.after.length)),
              text::wide_to_multibyte(after_box.substr(pair.after.box_start, pair.after.box_length), text::kCodePageUtf8));
  }
}

// RateAndMarks skips building pairs but must give the same rate as the full comparison.
TEST(ChangePairs, AgreeWithTheMarkedSpansAndTheRate) {
  const std::string before = gbk("小明喜欢踢足球，妈妈正在做晚饭。我们今天一起去公园散步，天气非常好。");
  const std::string after = gbk("妈妈正在做晚饭，小明喜爱踢足球。咱们今日一起去公园散步，气候相当不错。");
  const workspace::RewriteChanges with = workspace::compare_rewrite(before, after);
  const workspace::RewriteChanges without =
      workspace::compare_rewrite(before, after, workspace::ChangeDetail::RateAndMarks);
  EXPECT_TRUE(without.pairs.empty());
  EXPECT_EQ(with.rate_percent, without.rate_percent);
  // Every byte of a marked span of the after text lies inside the after side of a pair.
  for (const auto& span : with.changed) {
    for (std::size_t byte = span.start; byte < span.start + span.length; ++byte) {
      bool inside = false;
      for (const auto& pair : with.pairs) inside = inside || (byte >= pair.after.start && byte < pair.after.end());
      EXPECT_TRUE(inside) << text::gbk_to_utf8(after.substr(span.start, span.length)) << " byte " << byte;
    }
  }
  // In text order on both sides, never overlapping.
  for (std::size_t i = 1; i < with.pairs.size(); ++i) {
    EXPECT_LE(with.pairs[i - 1].before.end(), with.pairs[i].before.start);
    EXPECT_LE(with.pairs[i - 1].after.end(), with.pairs[i].after.start);
  }
}

}  // namespace
