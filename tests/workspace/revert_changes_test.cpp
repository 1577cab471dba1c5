// Putting back the before side of chosen changes, and finding the changes of names, figures
// and links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/code_pages.h"
#include "workspace/revert_changes.h"
#include "workspace/rewrite_changes.h"

namespace {

using text::gbk;

// The index of the pair whose after side reads `after_side`.
std::size_t pair_reading(const std::string& after, const std::vector<workspace::ChangePair>& pairs,
                         const std::string& after_side) {
  // Finds the pair by the text of its after side. On no match it records a failure and returns
  // pairs.size(), an index past the end that revert_changes ignores, so the remaining cases still
  // run.
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (after.substr(pairs[i].after.start, pairs[i].after.length) == after_side) return i;
  }
  ADD_FAILURE() << "no change reads " << text::gbk_to_utf8(after_side);
  return pairs.size();
}

// Cases pick pairs by what their after side reads, not by position, so they hold however
// compare_rewrite splits or orders the changes.
TEST(RevertChanges, PutsBackTheChosenChangesOnly) {
  const std::string before = gbk("我们今天一起去公园，天气非常好，共有2023人。");
  const std::string after = gbk("咱们今日一起去公园，气候相当不错，共有2024人。");
  const auto pairs = workspace::compare_rewrite(before, after).pairs;
  std::vector<std::size_t> all;
  for (std::size_t i = 0; i < pairs.size(); ++i) all.push_back(i);
  // The list runs from the last index down to 0 and then repeats 0. Reverting it must still give
  // exactly `before`, so neither order nor a duplicate index changes the result.
  std::vector<std::size_t> all_reversed_and_repeated(all.rbegin(), all.rend());
  all_reversed_and_repeated.push_back(0);
  const struct {
    const char* what;
    std::vector<std::size_t> chosen;
    std::string result;
  } cases[] = {
      {"none", {}, after},
      {"one word", {pair_reading(after, pairs, gbk("今日"))}, gbk("咱们今天一起去公园，气候相当不错，共有2024人。")},
      {"the figure", {pair_reading(after, pairs, "2024")}, gbk("咱们今日一起去公园，气候相当不错，共有2023人。")},
      {"all, in any order and repeated", all_reversed_and_repeated, before},
      {"an index past the end is ignored", {99}, after},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::gbk_to_utf8(workspace::revert_changes(before, after, pairs, c.chosen)),
              text::gbk_to_utf8(c.result))
        << c.what;
  }
  // All put back, nothing is changed any more and the rate is 0.
  const workspace::RewriteChanges again = workspace::compare_rewrite(before, workspace::revert_changes(before, after, pairs, all));
  EXPECT_EQ(again.rate_percent, 0);
  EXPECT_TRUE(again.pairs.empty());
}

// These are pure deletions and insertions, including an empty before. Reverting every pair must
// reinsert removed words, drop inserted ones, and leave the unchanged "\r\n" in place.
TEST(RevertChanges, RemovedAndInsertedWordsComeBackAndGo) {
  const struct {
    const char* what;
    std::string before, after;
  } cases[] = {
      {"a removed word comes back in its place", gbk("我们今天一起去公园"), gbk("我们一起去公园")},
      {"an inserted word goes", gbk("我们一起去公园"), gbk("我们今天一起去公园")},
      {"everything new goes", "", "hello world"},
      {"line breaks stay", gbk("第一段非常好。\r\n第二段。"), gbk("第一段十分好。\r\n第二段。")},
  };
  for (const auto& c : cases) {
    const auto pairs = workspace::compare_rewrite(c.before, c.after).pairs;
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < pairs.size(); ++i) all.push_back(i);
    EXPECT_EQ(workspace::revert_changes(c.before, c.after, pairs, all), c.before) << c.what;
  }
}

// True for ASCII and full-width digits and Latin letters, and for text mixing them with other
// characters. Full-width symbols, Chinese punctuation and Chinese numerals give false.
TEST(RevertChanges, DigitsAndLatinLettersAreFoundInAsciiAndFullWidth) {
  const struct {
    std::string text;
    bool holds;
  } cases[] = {
      {gbk("公园"), false}, {"", false}, {gbk("，。！"), false}, {"2023", true}, {"iPhone", true},
      {gbk("第3段"), true}, {gbk("２０２３"), true}, {gbk("ＡＢＣ"), true}, {gbk("ａ"), true},
      {gbk("＠＃"), false},  {"https://example.com", true}, {gbk("三百"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(workspace::holds_digits_or_latin(c.text), c.holds) << text::gbk_to_utf8(c.text);
}

// digit_or_latin_changes chooses from `before` and the pairs alone. Here it must pick exactly
// Python→Java and 2023→2024. Reverting those two leaves the service's word changes (今日, 十分, 愉快) in
// place.
TEST(RevertChanges, TheChangesOfNamesFiguresAndLinksAreChosenTogether) {
  const std::string before = gbk("我们今天用Python写了2023行代码，非常快乐。");
  const std::string after = gbk("咱们今日用Java写了2024行代码，十分愉快。");
  const auto pairs = workspace::compare_rewrite(before, after).pairs;
  const std::vector<std::size_t> chosen = workspace::digit_or_latin_changes(before, pairs);
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(text::gbk_to_utf8(workspace::revert_changes(before, after, pairs, chosen)),
            "咱们今日用Python写了2023行代码，十分愉快。");
}

}  // namespace
