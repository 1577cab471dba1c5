// Which characters of an article GBK cannot carry, and how the writer is asked about them.
#include "workspace/unsendable_characters.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/code_pages.h"

namespace {

// The finder works on UTF-16, so emoji and rare Han from the UTF-8 literals arrive as surrogate
// pairs.
std::u16string utf16(const std::string& utf8) { return text::multibyte_to_wide(utf8, text::kCodePageUtf8); }

struct Case {
  const char* name;
  const char* article;   // UTF-8
  const char* question;  // UTF-8; empty: nothing to ask
};

class UnsendableCharacters : public ::testing::TestWithParam<Case> {};

TEST_P(UnsendableCharacters, AreCountedAndListedOnce) {
  const Case& c = GetParam();
  const workspace::UnsendableCharacters found = workspace::find_unsendable_characters(utf16(c.article));
  // An empty question means the article must give no findings at all.
  if (std::string(c.question).empty()) {
    EXPECT_TRUE(found.empty());
    return;
  }
  // Repeats are counted each time but listed once, in order of first appearance: 😀a😀b• gives 3 and
  // lists 😀 •.
  EXPECT_EQ(workspace::unsendable_question(found), c.question);
}

// In at_most_ten_listed, 11 Korean syllables are all counted but the list stops at the tenth, 차,
// leaving out 카.
INSTANTIATE_TEST_SUITE_P(
    Articles, UnsendableCharacters,
    ::testing::Values(
        Case{"plain_chinese_and_ascii", "今天天气很好 abc，￥100。€", ""},
        Case{"bullet_emoji_and_rare_han", "•😀𠮷", "文章中有 3 个字符无法发送给服务器，将以“?”代替：• 😀 𠮷。是否继续？"},
        Case{"repeats_counted_listed_once", "😀a😀b•",
             "文章中有 3 个字符无法发送给服务器，将以“?”代替：😀 •。是否继续？"},
        Case{"korean_and_half", "한½", "文章中有 2 个字符无法发送给服务器，将以“?”代替：한 ½。是否继续？"},
        Case{"at_most_ten_listed", "가나다라마바사아자차카",
             "文章中有 11 个字符无法发送给服务器，将以“?”代替：가 나 다 라 마 바 사 아 자 차。是否继续？"}),
    [](const ::testing::TestParamInfo<Case>& param_info) { return std::string(param_info.param.name); });

TEST(UnsendablePlaces, AreUtf16PositionsWithSurrogatePairsWhole) {
  const workspace::UnsendableCharacters found = workspace::find_unsendable_characters(utf16("a😀b•"));
  ASSERT_EQ(found.places.size(), 2u);
  // In a😀b•, 😀 takes units 1 and 2, so b is at 3 and • at 4.
  EXPECT_EQ(found.places[0].position, 1u);
  EXPECT_EQ(found.places[0].length, 2u);
  EXPECT_EQ(found.places[1].position, 4u);
  EXPECT_EQ(found.places[1].length, 1u);
}

}  // namespace
