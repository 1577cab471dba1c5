// The character summary a history search reads before unpacking an entry: it may let an
// entry through that does not match, never rule out one that does.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "shell/code_pages.h"
#include "workspace/history_char_filter.h"
#include "workspace/history_texts.h"

namespace {

using text::gbk;

// Random texts of ASCII, Chinese and odd bytes (lone lead bytes, second bytes that are
// ASCII); every needle cut from them at any byte, found or not by the exact search: each
// one the exact search finds passes the summary.
TEST(HistoryCharFilter, NeverRulesOutAnEntryTheExactSearchMatches) {
  const std::string alphabet = "ab, " + gbk("公园的我们") + std::string("\x81\x41\x81\\\xFE", 5);
  std::mt19937 random(7);
  const auto piece = [&](size_t length) {
    std::string out;
    while (out.size() < length) out.push_back(alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)]);
    return out;
  };
  int found = 0;
  int missed = 0;
  for (int round = 0; round < 200; ++round) {
    const std::string before = piece(std::uniform_int_distribution<size_t>(0, 120)(random));
    const std::string after = piece(std::uniform_int_distribution<size_t>(0, 120)(random));
    const std::string filter = workspace::char_filter(before, after);
    ASSERT_EQ(filter.size(), workspace::kCharFilterBytes);
    const std::string both = before + after;
    for (size_t from = 0; from < both.size(); from += 3) {
      for (size_t length = 1; length <= 7 && from + length <= both.size(); ++length) {
        const std::string needle = both.substr(from, length);
        if (!workspace::contains_text(before, needle) && !workspace::contains_text(after, needle)) continue;
        ++found;
        if (!workspace::filter_may_hold(filter, needle) && ++missed <= 5) {
          ADD_FAILURE() << "ruled out " << testing::PrintToString(needle) << " in " << testing::PrintToString(both);
        }
      }
    }
  }
  EXPECT_GT(found, 10000);
  EXPECT_EQ(missed, 0);
}

// What the summary is for: characters and neighbours a text does not have rule it out.
TEST(HistoryCharFilter, RulesOutCharactersAndNeighboursTheTextsDoNotHave) {
  const std::string filter = workspace::char_filter(gbk("我们去公园散步"), gbk("大家到公园走走"));
  const struct {
    const char* what;
    std::string needle;
    bool may_hold;
  } cases[] = {
      {"a word of the before text", gbk("公园散步"), true},
      {"a word of the after text", gbk("到公园"), true},
      {"one character", gbk("走"), true},
      {"a character in neither", gbk("猫"), false},
      {"known characters, never neighbours", gbk("步大"), false},
      {"known characters in another order", gbk("园公"), false},
      {"a lone lead byte at the end tells nothing", gbk("公") + "\xD4", true},
      {"the empty search", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(workspace::filter_may_hold(filter, c.needle), c.may_hold) << c.what;
  // A summary of another size (a damaged row) rules nothing out.
  EXPECT_TRUE(workspace::filter_may_hold(filter.substr(1), gbk("猫")));
  EXPECT_TRUE(workspace::filter_may_hold("", gbk("猫")));
}

}  // namespace
