#include "regex/regex_wrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using regex::RegexWrapper;

// The pattern that removes blank lines from a field value: LF, white space, CR.
const char* const kBlankLines = R"(\n\s*\r)";

std::string replace_all_matches(std::string_view pattern, std::string_view subject, std::string_view with = "") {
  RegexWrapper re;
  re.Create(pattern, subject);
  return re.Replace(with);
}

TEST(RegexWrapperBlankLines, RemovesEveryBlankLineOfCrLfText) {
  struct Case {
    const char* what;
    std::string subject, expected;
  };
  const std::vector<Case> cases = {
      {"one blank line", "a\r\n\r\nb", "a\r\nb"},
      {"three blank lines", "a\r\n\r\n\r\n\r\nb", "a\r\nb"},
      {"no line feed", "a\rb c", "a\rb c"},
      {"empty subject", "", ""},
      {"spaces on the blank line", "a\n  \rb", "ab"},
      {"tab, VT and FF are white space", "a\n\t\v\f\rb", "ab"},
      {"the run ends on the last CR it can", "a\r\n \r\n x\r\ny", "a\r\n x\r\ny"},
      {"LF without a CR after it stays", "a\n b", "a\n b"},
      {"two separate blank lines", "a\r\n\r\nb\r\n\r\nc", "a\r\nb\r\nc"},
  };
  for (const auto& c : cases) EXPECT_EQ(replace_all_matches(kBlankLines, c.subject), c.expected) << c.what;
}

TEST(RegexWrapperWhiteSpace, MatchesExactlyTheSixAsciiWhiteSpaceBytes) {
  for (int b = 1; b < 256; ++b) {
    const std::string subject(1, static_cast<char>(b));
    RegexWrapper re;
    ASSERT_TRUE(re.Create(R"(\s)", subject));
    const bool expected = b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == '\v' || b == '\f';
    EXPECT_EQ(re.match_count(), expected ? 1 : 0) << "byte " << b;
  }
  // NEL and no-break space in their single-byte forms, and inside GBK characters.
  EXPECT_EQ(replace_all_matches(kBlankLines, "a\n\x85\rb"), "a\n\x85\rb");
  EXPECT_EQ(replace_all_matches(kBlankLines, "a\n\xA0\rb"), "a\n\xA0\rb");
  EXPECT_EQ(replace_all_matches(R"(\s+)", "\xA1\xA1\xA0\x85", "_"), "\xA1\xA1\xA0\x85");
}

TEST(RegexWrapperOptions, IgnoreCaseMultiLineAndGlobalAsAsked) {
  struct Case {
    const char* what;
    std::string pattern, subject;
    bool case_sensitive, multi_line, all_matches;
    std::string replacement, expected;
  };
  const std::vector<Case> cases = {
      {"case ignored by default", "a", "aAa", false, true, true, "x", "xxx"},
      {"case sensitive", "a", "aAa", true, true, true, "x", "xAx"},
      {"every match by default", "b", "abab", false, true, true, "", "aa"},
      {"first match only", "b", "abab", false, true, false, "", "aab"},
      {"^ at every line start in multi-line", "^x", "x\nx\r\nx", false, true, true, "y", "y\ny\r\ny"},
      {"^ only at the start otherwise", "^x", "x\nx", false, false, true, "y", "y\nx"},
      {"$ before CR in multi-line", "x$", "ax\r\nbx", false, true, true, "", "a\r\nb"},
      {"$ only at the very end otherwise", "x$", "x\n", false, false, true, "", "x\n"},
      {"dot stops at CR and LF", "a.b", "a\rb a\nb axb", false, true, true, "_", "a\rb a\nb _"},
      {"group references", "(\\w+)@(\\w+)", "me@host", false, true, true, "$2 at $1 ($&) $$", "host at me (me@host) $"},
      {"reference to a missing group is literal", "a", "a", false, true, true, "$3", "$3"},
      {"empty matches step one character", "x*", "ab", false, true, true, "-", "-a-b-"},
      {"ECMAScript \\u escape", "\\u0041", "aAb", true, true, true, "", "ab"},
      {"empty class never matches", "[]", "abc", false, true, true, "x", "abc"},
  };
  for (const auto& c : cases) {
    RegexWrapper re;
    ASSERT_TRUE(re.Create(c.pattern, c.subject, c.case_sensitive, c.multi_line, c.all_matches)) << c.what;
    EXPECT_EQ(re.Replace(c.replacement), c.expected) << c.what;
  }
}

// Each search of a global replacement starts where the previous match ended: \G holds
// there and nowhere else, and (*SKIP) in a failed attempt moves the search past what that
// attempt went over. The blank-line clean-up of field values is built on both.
TEST(RegexWrapperSearch, ContinuesWhereThePreviousMatchEnded) {
  struct Case {
    const char* what;
    std::string pattern, subject, expected;
  };
  const std::vector<Case> cases = {
      {"\\G at the start and right after each match", R"(\Ga)", "aabaa", "xxbaa"},
      {"\\G after a match of another alternative", R"(\Ga|b)", "aabaab", "xxxxxx"},
      {"\\G never holds after an unmatched byte", R"(\Ga)", "baa", "baa"},
      {"(*SKIP) gives up the run it went over", R"(a+(?:c|(*SKIP)(*FAIL))|ab)", "aab", "aab"},
      {"without (*SKIP) a later start inside the run matches", R"(a+c|ab)", "aab", "ax"},
      {"a match, then (*SKIP) gives up the next run", R"(a+(?:c|(*SKIP)(*FAIL))|ab)", "aacab", "xab"},
  };
  for (const auto& c : cases) EXPECT_EQ(replace_all_matches(c.pattern, c.subject, "x"), c.expected) << c.what;
}

TEST(RegexWrapperGbk, NeverMatchesFromTheSecondByteOfACharacter) {
  // 0x81 0x41 is one character whose second byte is "A".
  EXPECT_EQ(replace_all_matches("A", "\x81" "AA", "x"), "\x81" "Ax");
  EXPECT_EQ(replace_all_matches("a", "\x81" "aA", "x"), "\x81" "ax");
  // 中 = D6 D0 twice: D0 D6 straddles the two characters.
  EXPECT_EQ(replace_all_matches("\xD0\xD6", "\xD6\xD0\xD6\xD0", "x"), "\xD6\xD0\xD6\xD0");
  EXPECT_EQ(replace_all_matches("\xD6\xD0", "a\xD6\xD0" "b", "x"), "axb");
}

TEST(RegexWrapperGbk, SecondBytesInThePatternAreLiteral) {
  struct Case {
    const char* what;
    std::string pattern, subject, expected;
  };
  // Characters whose second byte is ASCII: 0x81 0x5C ends in a backslash, 0x81 0x7C in "|",
  // 0x81 0x41 in "A".
  const std::vector<Case> cases = {
      {"backslash as second byte", "\x81\\", "x\x81\\y", "x_y"},
      {"bar as second byte", "\x81|", "a\x81|b", "a_b"},
      {"letter as second byte is not folded", "\x81" "A", "\x81" "a\x81" "A", "\x81" "a_"},
      {"escaped double-byte character", "\\\xD6\xD0", "a\xD6\xD0", "a_"},
      {"ASCII letters still fold", "\x81" "Ab", "\x81" "AB", "_"},
  };
  for (const auto& c : cases) {
    RegexWrapper re;
    ASSERT_TRUE(re.Create(c.pattern, c.subject)) << c.what;
    EXPECT_EQ(re.Replace("_"), c.expected) << c.what;
  }
}

TEST(RegexWrapperCreate, ReportsInvalidPatternsAndKeepsEmptyResults) {
  RegexWrapper re;
  EXPECT_EQ(re.Replace("x"), "") << "nothing created yet";
  EXPECT_EQ(re.match_count(), 0);
  EXPECT_TRUE(re.Create("zzz", "abc")) << "a pattern that matches nothing still succeeds";
  EXPECT_EQ(re.match_count(), 0);
  EXPECT_EQ(re.Replace("x"), "abc");
  EXPECT_FALSE(re.Create("(unclosed", "abc"));
  EXPECT_EQ(re.Replace("x"), "");
  EXPECT_EQ(re.pattern(), "(unclosed");
  EXPECT_TRUE(re.Create("b", "abc"));
  EXPECT_EQ(re.Replace("x"), "axc") << "a later Create replaces the failed one";
}

TEST(RegexWrapperCreate, QuotePlaceholderStandsForADoubleQuote) {
  const std::string placeholder = "#\xD2\xFD\xBA\xC5";  // "#引号" in GBK
  RegexWrapper re;
  ASSERT_TRUE(re.Create("=" + placeholder + "(\\d+)" + placeholder, "x=\"42\"", false, true, true, true));
  EXPECT_EQ(re.pattern(), "=\"(\\d+)\"");
  EXPECT_EQ(re.Replace(":$1"), "x:42");
  ASSERT_TRUE(re.Create(placeholder, "a\"b", false, true, true, false));
  EXPECT_EQ(re.Replace("_"), "a\"b") << "without the option the placeholder is literal text";
}

TEST(RegexWrapperCopy, SharesTheMatchesAndKeepsItsOwnSubject) {
  auto original = std::make_unique<RegexWrapper>();
  ASSERT_TRUE(original->Create("b+", "abbcb"));
  RegexWrapper copy(*original);
  original.reset();  // the copy outlives the original
  EXPECT_EQ(copy.match_count(), 2);
  EXPECT_EQ(copy.Replace("X"), "aXcX");

  RegexWrapper assigned;
  assigned = copy;
  ASSERT_TRUE(copy.Create("c", "ccc"));  // a new Create on one leaves the other alone
  EXPECT_EQ(assigned.Replace("X"), "aXcX");
  EXPECT_EQ(copy.Replace("d"), "ddd");
}

TEST(RegexWrapperLimits, CatastrophicPatternsEndWithAResult) {
  // Nested quantifiers over a long run that cannot match: without a limit this takes
  // longer than the age of the universe.
  const std::string subject = std::string(40, 'a') + "!";
  RegexWrapper re;
  EXPECT_TRUE(re.Create("(a+)+b", subject));
  EXPECT_EQ(re.match_count(), 0);
  EXPECT_EQ(re.Replace(""), subject);

  // The blank-line pattern over a long run of line feeds without a CR gives the text back.
  const std::string feeds(200000, '\n');
  EXPECT_EQ(replace_all_matches(kBlankLines, feeds), feeds);
}

}  // namespace
