// Merging a reply's cookies into the cookie string, and the list helpers the merge uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/shared_cookie_string.h"
#include "web/cookie_merge.h"

namespace {

// GBK bytes written out, so the cases do not depend on the text codecs.
const std::string kFullWidthSpace = "\xA1\xA1";
// "啊" (B0 A1) followed by "“" (A1 B0): the bytes A1 A1 straddle two characters and are no
// full-width space.
const std::string kStraddlingA1A1 = "\xB0\xA1\xA1\xB0";

// reply_after is the reply list as the merge leaves it: separators collapse to ";", and deletion
// items are still present.
struct MergeCase {
  const char* behaviour;
  std::string old_cookies;
  std::string reply_cookies;
  std::string merged;
  std::string reply_after;  // the reply list as rewritten (spaces removed)
};

class MergeCookieStrings : public ::testing::TestWithParam<MergeCase> {};

// merge_cookie_strings returns the merged string and also writes it into old_cookies. It rewrites
// reply_cookies in place as well, so all three results are checked.
TEST_P(MergeCookieStrings, GivesTheMergedStringAndRewritesBothArguments) {
  const MergeCase& c = GetParam();
  std::string old_cookies = c.old_cookies;
  std::string reply_cookies = c.reply_cookies;
  const std::string result = web::merge_cookie_strings(old_cookies, reply_cookies);
  EXPECT_EQ(result, c.merged) << c.behaviour;
  EXPECT_EQ(old_cookies, c.merged) << c.behaviour;
  EXPECT_EQ(reply_cookies, c.reply_after) << c.behaviour;
}

// Reply items come first, in reply order, followed by the old items whose names the reply does not
// name. Any item whose value is "deleted" is dropped, whichever side it is on. In the first case,
// b=20 and d=4 come from the reply and k is deleted there. Old b and k are named by the reply, so
// only a=1 is appended: "b=20; d=4; a=1".
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeCookieStrings,
    ::testing::Values(
        MergeCase{"reply first, then old cookies it did not name; deleted dropped",
                  "a=1; b=2; k=3", "b=20; d=4; k=deleted", "b=20; d=4; a=1", "b=20;d=4;k=deleted"},
        MergeCase{"both empty", "", "", "", ""},
        MergeCase{"empty reply normalises: spaces gone, second a dropped",
                  "a=1;  a=2 ; b= 3", "", "a=1; b=3", ""},
        MergeCase{"reply naming one cookie twice keeps both values", "", "a=1; a=2", "a=1; a=2", "a=1;a=2"},
        MergeCase{"of two old items with one name only the first survives", "a=1; a=2", "", "a=1", ""},
        MergeCase{"the same item twice is kept once", "", "a=1; a=1", "a=1", "a=1;a=1"},
        MergeCase{"a value loses its spaces", "t=hello world", "", "t=helloworld", ""},
        MergeCase{"full-width spaces are removed like ASCII ones",
                  "t=hello" + kFullWidthSpace + "world", kFullWidthSpace + "u=1", "u=1; t=helloworld", "u=1"},
        MergeCase{"bytes A1 A1 across two characters are not a space",
                  "q=" + kStraddlingA1A1, "", "q=" + kStraddlingA1A1, ""},
        MergeCase{"an old deleted item goes even when the reply does not name it",
                  "a=deleted; b=1", "c=2", "c=2; b=1", "c=2"},
        MergeCase{"a reply deletion removes the old cookie", "a=1; b=2", "a=deleted", "b=2", "a=deleted"},
        MergeCase{"a deletion and a new value in one reply keep the new value",
                  "a=1", "a=deleted; a=5", "a=5", "a=deleted;a=5"},
        MergeCase{"an item that is only the marker is dropped", "=deleted; x=1", "", "x=1", ""},
        MergeCase{"names differing in case are two cookies", "A=1", "a=2", "a=2; A=1", "a=2"},
        MergeCase{"an item without = is a name by itself", "flag; a=1", "a=2", "a=2; flag", "a=2"},
        MergeCase{"a valued cookie replaces a bare name", "flag", "flag=1", "flag=1", "flag=1"},
        MergeCase{"an empty middle item of the old string stays", "a=1;;b=2", "", "a=1; ; b=2", ""},
        MergeCase{"an empty item at the end of the old string is dropped", "a=1;", "", "a=1", ""},
        MergeCase{"a value may hold = signs", "s=a=b", "t=c==", "t=c==; s=a=b", "t=c=="},
        MergeCase{"only the old string: kept in order", "z=1; y=2; x=3", "", "z=1; y=2; x=3", ""},
        MergeCase{"a failed exchange (empty reply) still normalises",
                  " a = 1 ;b=2; a=deleted", "", "a=1; b=2", ""}));

// In the first merge, both a values come from the reply and are kept. In the next merge they are
// old items, and of old items sharing a name only the first survives.
TEST(MergeCookieStrings, ANameSetTwiceCollapsesToTheFirstAtTheNextMerge) {
  std::string cookies;
  std::string first_reply = "a=1; a=2";
  web::merge_cookie_strings(cookies, first_reply);
  ASSERT_EQ(cookies, "a=1; a=2");
  std::string second_reply = "b=3";
  EXPECT_EQ(web::merge_cookie_strings(cookies, second_reply), "b=3; a=1");
}

// Unlike merge_cookie_strings, merge_reply_cookies leaves the merged string, not the rewritten
// reply list, in its reply argument. It also stores the result in the shared string.
TEST(MergeReplyCookies, StoresTheMergeInTheSharedStringAndHandsItBack) {
  shell::SharedCookieString shared("a=1; b=2");
  std::string reply = "b = 3; c=4";
  const std::string merged = web::merge_reply_cookies(shared, reply);
  EXPECT_EQ(merged, "b=3; c=4; a=1");
  EXPECT_EQ(shared.snapshot(), merged);
  EXPECT_EQ(reply, merged);
}

// Trimming removes ASCII spaces and whole full-width spaces at both ends, but not tabs. The name
// ends at the first '='.
TEST(CookieName, IsTheTrimmedPartBeforeTheFirstEqualsSign) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a=1", "a"},           {" a =1", "a"},
      {"flag", "flag"},       {" flag ", "flag"},
      {"=x", ""},             {"a=b=c", "a"},
      {"", ""},               {kFullWidthSpace + "n" + kFullWidthSpace + "=v", "n"},
      {"\ta=1", "\ta"},  // tabs are not trimmed
  };
  for (const auto& [item, name] : cases) EXPECT_EQ(web::cookie_name(item), name) << item;
}

// An empty item has an empty name, so "" matches it. An empty list matches nothing, not even "".
TEST(HasCookieNamed, MatchesWholeNamesExactly) {
  const std::vector<std::string> items = {"a=1", " b =2", "flag", ""};
  const std::vector<std::pair<std::string, bool>> cases = {
      {"a", true}, {"b", true}, {"flag", true}, {"", true},
      {"A", false}, {"a=1", false}, {"fla", false}, {"c", false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(web::has_cookie_named(items, name), expected) << name;
  EXPECT_FALSE(web::has_cookie_named({}, ""));
}

// Positions are one-based, and -1 means absent. The comparison is byte-exact, trailing space
// included.
TEST(FindItem, GivesTheOneBasedPositionOfTheFirstEqualItem) {
  const std::vector<std::string> items = {"a=1", "b=2", "a=1", ""};
  const std::vector<std::pair<std::string, long>> cases = {
      {"a=1", 1}, {"b=2", 2}, {"", 4}, {"A=1", -1}, {"a=1 ", -1}, {"a", -1},
  };
  for (const auto& [item, position] : cases) EXPECT_EQ(web::find_item(items, item), position) << item;
  EXPECT_EQ(web::find_item({}, "a"), -1);
}

// The text is split on the whole separator string. An empty trailing item is discarded, while an
// empty first or middle item counts like any other and is kept at its first occurrence.
TEST(JoinUnique, KeepsEachItemAtItsFirstOccurrence) {
  struct Case {
    std::string text, separator, joined;
  };
  const std::vector<Case> cases = {
      {"a; b; a; c; b", "; ", "a; b; c"},
      {"", "; ", ""},
      {"x", ",", "x"},
      {"a,a,a", ",", "a"},
      {"a;;a;", ";", "a;"},       // the empty middle item is an item; the trailing one is not
      {";a;;b", ";", ";a;b"},     // an empty first item is kept once
      {"A,a,A", ",", "A,a"},      // byte-exact comparison
      {"ab--cd--ab", "--", "ab--cd"},
  };
  for (const auto& c : cases) EXPECT_EQ(web::join_unique(c.text, c.separator), c.joined) << c.text;
}

}  // namespace
