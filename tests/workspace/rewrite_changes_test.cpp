// The rewrite comparison: which words of the after text are new or changed, and the rate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/code_pages.h"
#include "shell/gbk_chars.h"
#include "workspace/rewrite_changes.h"

namespace {

using text::gbk;

// The after text's bytes under each span, in order.
std::vector<std::string> changed_text(const std::string& after, const workspace::RewriteChanges& changes) {
  // Spans hold byte offsets into the after text, so substr yields exactly the marked bytes; an
  // empty changed list yields an empty vector.
  std::vector<std::string> out;
  for (const auto& span : changes.changed) out.push_back(after.substr(span.start, span.length));
  return out;
}

// Only word characters count, on both sides of the division: a Chinese character or a Latin letter
// or digit counts one, while punctuation and white space count for nothing. For example, "the slow
// brown fox" has 3+4+5+3 = 15 word characters, of which "slow" gives 4, so 4/15 = 26.7 rounds to
// 27. An after text with no word characters gives 0 rather than a division by zero.
TEST(RewriteRate, CountsChangedWordCharactersOverAllWordCharactersOfTheAfterText) {
  const struct {
    const char* what;
    std::string before, after;
    int rate;
  } cases[] = {
      {"identical Chinese text", gbk("今天天气很好，我们一起去公园散步。"), gbk("今天天气很好，我们一起去公园散步。"), 0},
      {"fully different text, punctuation included", gbk("今天天气很好。"), gbk("明日有雨，出门带伞！"), 100},
      {"nothing before", "", gbk("明日有雨"), 100},
      {"empty after text", gbk("今天天气很好"), "", 0},
      {"both empty", "", "", 0},
      {"after text of punctuation only", gbk("今天"), gbk("，。！"), 0},
      {"punctuation-only differences", gbk("今天天气很好，我们去公园。"), gbk("今天天气很好！我们去公园……"), 0},
      {"white space differences", "the quick brown fox", "the  quick\r\nbrown\tfox ", 0},
      {"English word replaced: 4 of 15", "the quick brown fox", "the slow brown fox", 27},
      {"English word added: 1 of 8, half rounds up", "abcdefg", "abcdefg h", 13},
      {"one third rounds down", "aa bb cc", "aa bb xx", 33},
      {"two thirds rounds up", "aa bb cc", "aa yy xx", 67},
      {"mixed text, Latin word replaced: 4 of 11", gbk("我喜欢用Python写程序"), gbk("我喜欢用Java写程序"), 36},
      {"number replaced: 4 of 5", gbk("2023年"), gbk("2024年"), 80},
      {"clauses swapped: one clause moves", gbk("小明喜欢踢足球，妈妈正在做晚饭。"), gbk("妈妈正在做晚饭，小明喜欢踢足球。"), 50},
      {"word deleted changes nothing left", gbk("我们今天，一起去公园"), gbk("我们，一起去公园"), 0},
  };
  // The case label streamed after the check names the failing case in the output.
  for (const auto& c : cases) {
    EXPECT_EQ(workspace::compare_rewrite(c.before, c.after).rate_percent, c.rate) << c.what;
  }
}

// Spans mark only word characters of the after text. Changed words that touch, with nothing
// between them, become one span. Words separated by a space or by punctuation stay separate spans,
// and the separator is never marked.
TEST(RewriteChangedSpans, CoverExactlyTheChangedWordsAndMergeOnlyWhereTheyTouch) {
  const struct {
    const char* what;
    std::string before, after;
    std::vector<std::string> changed;
  } cases[] = {
      {"identical", "same words here", "same words here", {}},
      {"words apart stay apart", "the quick brown fox jumps", "the slow brown dog jumps", {"slow", "dog"}},
      {"space between changed words is not changed", "the quick brown fox", "the slow red fox", {"slow", "red"}},
      {"punctuation between changed words is not changed", "bye, moon", "hello, world", {"hello", "world"}},
      {"touching Chinese words merge", gbk("我们今天去公园"), gbk("他们昨天去公园"), {gbk("他们昨天")}},
      {"Latin word inside Chinese", gbk("我喜欢用Python写程序"), gbk("我喜欢用Java写程序"), {"Java"}},
      {"added at the end", gbk("今天天气很好。"), gbk("今天天气很好。明日有雨。"), {gbk("明日有雨")}},
      {"everything new", "", gbk("明日有雨，出门带伞"), {gbk("明日有雨"), gbk("出门带伞")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(changed_text(c.after, workspace::compare_rewrite(c.before, c.after)), c.changed) << c.what;
  }
}

// Either clause may be the one reported as moved, so the test only requires that the marked
// pieces, joined, form one whole clause.
TEST(RewriteChangedSpans, SwappedClauseMarksOneWholeClause) {
  const std::string first = gbk("小明喜欢踢足球");
  const std::string second = gbk("妈妈正在做晚饭");
  const std::string after = second + gbk("，") + first + gbk("。");
  const auto changes = workspace::compare_rewrite(first + gbk("，") + second + gbk("。"), after);
  std::string joined;
  for (const auto& piece : changed_text(after, changes)) joined += piece;
  // The joined bytes are GBK, so they are turned into UTF-8 to be readable in the failure message.
  EXPECT_TRUE(joined == first || joined == second) << text::gbk_to_utf8(joined);
}

// These are shape rules that must hold for any input: ordered, non-empty spans that neither
// overlap nor touch, inside the text, and starting and ending on whole characters. The second
// after text mixes raw bytes with encoded words to check the boundary rule where decoding is not
// clean.
TEST(RewriteChangedSpans, AreOrderedWithinTheTextAndOnCharacterBoundaries) {
  const std::string before = gbk("春天来了，山上的树木都发出了新芽。Spring is here, 2024!");
  const std::string afters[] = {
      gbk("秋天到了，山上的树叶都变黄了。Autumn is here, 2025!"),
      std::string("\x81\x30") + gbk("树木") + "\x80" + gbk("新芽") + "\xFF",
      gbk("山上的树木发出了新芽，春天来了。"),
  };
  for (const std::string& after : afters) {
    const auto changes = workspace::compare_rewrite(before, after);
    // The value starts at 0, so a first span at offset 0 is let through by the explicit start == 0
    // test below.
    std::size_t end_of_last = 0;
    for (const auto& span : changes.changed) {
      EXPECT_GT(span.length, 0u);
      // A strict "greater than" also rejects spans that only touch, because touching spans should
      // have been merged into one.
      EXPECT_TRUE(span.start == 0 || span.start > end_of_last) << "spans overlap or touch";
      EXPECT_LE(span.start + span.length, after.size());
      EXPECT_TRUE(text::at_char_boundary(after, span.start));
      EXPECT_TRUE(text::at_char_boundary(after, span.start + span.length));
      end_of_last = span.start + span.length;
    }
    EXPECT_GE(changes.rate_percent, 0);
    EXPECT_LE(changes.rate_percent, 100);
  }
}

// The box shows the after text decoded, each CR LF as one line feed; a span's box range is
// the UTF-16 range of its bytes there, worked out here by decoding the text piece by piece.
TEST(RewriteChangedSpans, GiveTheirPlaceInTheBoxInUtf16Units) {
  // This counts UTF-16 units the way the box shows the text: each CR LF loses its CR, then the GBK
  // bytes are decoded to wide characters. For example, "a\r\nb" becomes "a\nb", which is 3 units.
  const auto box_units = [](std::string gbk_text) {
    // After an erase the search resumes at the same index, which now holds the LF, so runs such as
    // CR LF CR LF are each collapsed in turn.
    for (std::size_t at = gbk_text.find("\r\n"); at != std::string::npos; at = gbk_text.find("\r\n", at))
      gbk_text.erase(at, 1);
    return text::multibyte_to_wide(gbk_text, text::kCodePageGbk).size();
  };
  const std::string before = gbk("春天来了，山上的树木都发出了新芽。\r\n第二段：我们一起去公园散步。");
  const struct {
    const char* what;
    std::string after;
  } cases[] = {
      {"one line, Chinese and Latin", gbk("秋天到了，山上的树叶都变黄了。Autumn is here, 2025!")},
      {"line breaks before the changes", gbk("春天来了。\r\n\r\n山上的树叶都变黄了。\r\n第三段：他们一起去河边跑步。")},
      {"bytes that do not decode as GBK", gbk("春天来了，") + "\x81\x30\x81\x30" + gbk("树叶变黄了。")},
      {"lone line feeds stay", gbk("春天到了，\n山上的树叶\r\n都变黄了。")},
  };
  for (const auto& c : cases) {
    const auto changes = workspace::compare_rewrite(before, c.after);
    ASSERT_FALSE(changes.changed.empty()) << c.what;
    for (const auto& span : changes.changed) {
      // Decoding the prefix and the span separately matches decoding the whole text only because
      // spans start and end on character boundaries.
      EXPECT_EQ(span.box_start, box_units(c.after.substr(0, span.start))) << c.what;
      EXPECT_EQ(span.box_length, box_units(c.after.substr(span.start, span.length))) << c.what;
    }
  }
}

// The caption shows the integer rate followed by a percent sign, at 0, in the middle and at 100.
TEST(RateCaption, ShowsTheWholePercent) {
  EXPECT_EQ(workspace::rate_caption(37), gbk("改写率 37%"));
  EXPECT_EQ(workspace::rate_caption(0), gbk("改写率 0%"));
  EXPECT_EQ(workspace::rate_caption(100), gbk("改写率 100%"));
}

}  // namespace
