#include "web/reply_readers.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "regex/regex_wrapper.h"
#include "shell/code_pages.h"

namespace {

using text::gbk;

TEST(JsonField, TakesTheFirstMemberHoldingKeyAndColon) {
  struct Case {
    std::string reply, key, expected;
  };
  const std::vector<Case> cases = {
      {R"({"code":0,"msg":"ok"})", "code", "0"},
      {R"({"code":0,"msg":"ok"})", "msg", "ok"},
      {"{code:0,msg:ok}", "code", "0"},
      {"{code:0}", "msg", ""},
      {"{code:1,msg:a,b}", "msg", "a"},
      {gbk("{code:0,data:{levename:VIP会员,utime:2020-01-01}}"), "levename", gbk("VIP会员")},
      {gbk("{code:0,data:{levename:VIP会员,utime:2020-01-01}}"), "utime", "2020-01-01"},
      {"{vercode:5,code:0}", "code", "5"},
      {"{msg:code:7,code:0}", "code", "7"},
      {"{code: 0}", "code", " 0"},
      {"{code : 0}", "code", ""},
      {R"({"msg":"\u767b\u5f55"})", "msg", R"(\u767b\u5f55)"},
      {"code:0", "code", ""},
      {"code:9 {a:1} code:8", "code", ""},
      {"{a:1}code:7}", "code", "7"},  // up to the last "}"
      {"}code:1{", "code", ""},       // the last "}" stands before the first "{"
      {"{}", "code", ""},
      {"{,,code:3,}", "code", "3"},
      {R"({"msg":"say \"hi\"","code":0})", "msg", R"(say \hi\)"},
      {R"({"url":"http:\/\/x"})", "url", R"(http:\/\/x)"},
      {"{k:}", "k", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(web::json_field(c.reply, c.key), c.expected) << c.reply << " / " << c.key;
}

TEST(JsonField, CleansLineBreaksAtTheEndsAndBlankLinesInside) {
  struct Case {
    std::string reply, expected;
  };
  const std::vector<Case> cases = {
      {"{msg:\r\nline\r\n}", "line"},
      {"{msg:a\r\n\r\nb}", "a\r\nb"},
      {"{msg:\r\n\r\na\r\n\r\n\r\nb\r\n\r\n}", "\r\na\r\nb\r\n"},
      {"{msg:a\n \t\rb}", "ab"},
      {"{msg:\r\n}", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(web::json_field(c.reply, "msg"), c.expected);
}

// A blank line is a line feed, then white space (space, tab, LF, VT, FF, CR) up to the last
// carriage return before the next other byte; it goes, the rest of the run stays. A line
// feed that is the second byte of a double-byte character starts nothing.
TEST(JsonField, RemovesBlankLinesUpToTheLastCarriageReturnOfEachRun) {
  struct Case {
    const char* what;
    std::string value, expected;
  };
  const std::string run_of_line_feeds(1 << 20, '\n');
  std::string alternating;
  for (int i = 0; i < 300000; ++i) alternating += "\n\r";
  std::string spaced_returns = "\n";
  for (int i = 0; i < 200000; ++i) spaced_returns += " \r";
  const std::vector<Case> cases = {
      {"line feed, carriage return", "a\n\rb", "ab"},
      {"every kind of white space before the carriage return", "a\n \t\v\f\n\rb", "ab"},
      {"white space after the last carriage return stays", "a\n\r \t\v\fb", "a \t\v\fb"},
      {"line feeds after the last carriage return stay", "a\n\r\n\nb", "a\n\nb"},
      {"up to the last of several carriage returns", "a\n\r \r\t\r\n b", "a\n b"},
      {"carriage return first is no blank line", "a\r\n b", "a\r\n b"},
      {"line feeds alone stay", "a\n\n\n b", "a\n\n\n b"},
      {"other bytes end the run", "a\nx\r", "a\nx\r"},
      {"two runs", "a\n\rb\n \rc", "abc"},
      {"run at the very end", "a\n\n\r", "a"},
      {"run of carriage returns", "a\n\r\r\r\rb", "ab"},
      {"zero byte ends the run", std::string("a\n\0\r", 4), std::string("a\n\0\r", 4)},
      {"double-byte character between", "a\n\xD6\xD0\rb", "a\n\xD6\xD0\rb"},
      {"double-byte character before", "\xD6\xD0\n\r", "\xD6\xD0"},
      {"line feed as the second byte of a character", "\x81\n\r", "\x81\n\r"},
      {"line feed as a second byte, then a blank line", "\x81\n\n\rb", "\x81\nb"},
      {"carriage return as a second byte ends the run", "\n \x81\rb", "\n \x81\rb"},
      {"tab and space as second bytes", "\x81\t\x81 \n\r", "\x81\t\x81 "},
      {"lead byte at the very end", "a\n\r\x81", "a\x81"},
      {"a megabyte of line feeds, text, then a carriage return", run_of_line_feeds + "x\r", run_of_line_feeds + "x\r"},
      {"a megabyte of line feeds ended by a carriage return", run_of_line_feeds + "\rx", "x"},
      {"a megabyte of line feeds after a blank line", "\n\r" + run_of_line_feeds + "x", run_of_line_feeds + "x"},
      {"line feed and carriage return many times over", alternating + "x", "x"},
      {"spaced carriage returns many times over", spaced_returns + "  x", "  x"},
  };
  for (const auto& c : cases) {
    // A leading "." keeps the value's own first CR LF, which reading drops, in the value.
    EXPECT_EQ(web::json_field("{msg:." + c.value + ".}", "msg"), "." + c.expected + ".") << c.what;
  }
}

// Every value of up to five characters drawn from white space, a letter and a lead byte
// cleans as the plain replacement of "\n\s*\r" does.
TEST(JsonField, CleansShortValuesAsThePlainBlankLinePatternDoes) {
  const std::string alphabet = std::string("\n\r \t\v\fa\x81", 8);
  std::vector<std::string> values = {""};
  for (size_t from = 0, length = 0; length < 5; ++length) {
    const size_t to = values.size();
    for (size_t i = from; i < to; ++i) {
      for (const char c : alphabet) values.push_back(values[i] + c);
    }
    from = to;
  }
  int mismatches = 0;
  for (const std::string& value : values) {
    regex::RegexWrapper plain;
    plain.Create(R"(\n\s*\r)", "." + value + ".");
    if (web::json_field("{msg:." + value + ".}", "msg") != plain.Replace("") && ++mismatches <= 10) {
      ADD_FAILURE() << "value bytes: " << testing::PrintToString(value);
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << values.size() << " values";
}

// Long values, with line ends now close together and now kilobytes apart, clean as the plain
// replacement of "\n\s*\r" does: the clean-up hands only the stretches around carriage
// returns to the pattern, and this checks that the stretches between change nothing.
TEST(JsonField, CleansLongValuesAsThePlainBlankLinePatternDoes) {
  const std::string common = std::string("aaaa\n\n\n  \t\x81\xD6", 12);
  const std::string rare = std::string("\r\v\f\n\x81", 5);
  std::mt19937 random(20261213);
  int mismatches = 0;
  for (int round = 0; round < 400; ++round) {
    const size_t length = std::uniform_int_distribution<size_t>(1, 3000)(random);
    // How often a rare byte (a carriage return most of all) comes: from every few bytes to
    // once in a few kilobytes.
    const size_t rare_one_in = size_t{1} << std::uniform_int_distribution<int>(1, 12)(random);
    std::string value;
    for (size_t i = 0; i < length; ++i) {
      const bool take_rare = std::uniform_int_distribution<size_t>(0, rare_one_in - 1)(random) == 0;
      const std::string& from = take_rare ? rare : common;
      value.push_back(from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)]);
    }
    regex::RegexWrapper plain;
    plain.Create(R"(\n\s*\r)", "." + value + ".");
    if (web::json_field("{msg:." + value + ".}", "msg") != plain.Replace("") && ++mismatches <= 5) {
      ADD_FAILURE() << "value bytes: " << testing::PrintToString(value);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The key may show before a long run of plain bytes, inside it, after it, or on the second
// byte of a character in front of it; a long value is read the same wherever its key was.
TEST(JsonField, FindsTheKeyBeforeInsideOrAfterALongRun) {
  struct Case {
    const char* what;
    std::string reply, expected;
  };
  const std::string run(5000, 'a');
  const std::string feeds(5000, '\n');
  const std::vector<Case> cases = {
      {"key before a long value", "{\"msg\":\"" + run + "\"}", run},
      {"key before a long value of line feeds", "{\"msg\":\"" + feeds + "end\r\n.\"}", feeds + "end\r\n."},
      {"key before a long value that is a blank line", "{msg:." + feeds + "\r.}", ".."},
      {"key inside a long run", "{zzmsg:" + run + "}", run},
      {"key after a long run in the same member", "{" + run + "msg:v}", "v"},
      {"long member before the one with the key", "{x:" + run + ",msg:v}", "v"},
      {"key on a second byte before a long run", "{x\x81msg:" + run + ",msg:v}", "v"},
      {"long run, key in the next member", "{" + run + ",\"msg\":\"" + run + "\"}", run},
  };
  for (const auto& c : cases) EXPECT_EQ(web::json_field(c.reply, "msg"), c.expected) << c.what;
}

TEST(JsonField, StepsOverDoubleByteCharacters) {
  // 0x81 0x2C is one (invalid) character: its "," separates nothing. 0x81 0x7D likewise
  // holds no "}".
  EXPECT_EQ(web::json_field("{msg:a\x81,b,code:1}", "msg"), "a\x81,b");
  EXPECT_EQ(web::json_field("{msg:a\x81}", "msg"), "");
  // A key whose second byte would fall inside a character is not found there.
  EXPECT_EQ(web::json_field("{x\x81k:1,k:2}", "k"), "2");
}

TEST(TextBetween, ReturnsTheBytesBetweenTheMarkers) {
  const std::string manifest = gbk("版本号：【2.4】更新内容：【修复】下载地址：【http://h/a.exe】");
  struct Case {
    const char* what;
    std::string text, left, right;
    long start;
    bool ignore_case;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"version", manifest, gbk("版本号：【"), gbk("】"), 0, false, "2.4"},
      {"notes", manifest, gbk("更新内容：【"), gbk("】"), 0, false, gbk("修复")},
      {"address", manifest, gbk("下载地址：【"), gbk("】"), 0, false, "http://h/a.exe"},
      {"right marker missing", gbk("版本号：【2.4"), gbk("版本号：【"), gbk("】"), 0, false, ""},
      {"left marker missing", gbk("2.4】"), gbk("版本号：【"), gbk("】"), 0, false, ""},
      {"right marker directly after the left", "a[]b", "[", "]", 0, false, ""},
      {"right marker only before the left", "]x[y", "[", "]", 0, false, ""},
      {"start skips an earlier left marker", "[1][2]", "[", "]", 2, false, "2"},
      {"start below one counts as one", "[1]", "[", "]", -7, false, "1"},
      {"case compared exactly", "<B>x</b>", "<b>", "</b>", 0, false, ""},
      {"case ignored", "<B>x</b>", "<b>", "</B>", 0, true, "x"},
      {"page token", "var basecrsfcode:'ab12';", "basecrsfcode:'", "'", 0, false, "ab12"},
      {"empty left marker is never found", "abc", "", "c", 0, false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(web::text_between(c.text, c.left, c.right, c.start, c.ignore_case), c.expected) << c.what;
  }
}

TEST(TextBetween, QuotePlaceholderFindsTheSamePlaceAsRealQuotes) {
  const std::string page = R"(<input name="token" value="9f8e">)";
  const std::string with_quotes = web::text_between(page, R"(value=")", R"(")");
  EXPECT_EQ(with_quotes, "9f8e");
  EXPECT_EQ(web::text_between(page, gbk("value=#引号"), gbk("#引号")), with_quotes);
}

TEST(ShiftBytes, ShiftsUpAndDownWithWrapAround) {
  const std::string original = "user" + gbk("用户") + "\x01\xFF";
  for (const int amount : {1, 7, 100, 255}) {
    const std::string up = web::shift_bytes(original, amount, 1);
    if (up.size() != original.size()) continue;  // some byte went to zero: covered below
    EXPECT_NE(up, original) << amount;
    EXPECT_EQ(web::shift_bytes(up, amount, 0), original) << amount;
    EXPECT_EQ(web::shift_bytes(up, amount, 5), original) << "any direction but 1 shifts down";
  }
  EXPECT_EQ(web::shift_bytes("\xFF" "a", 2, 1), "\x01" "c");
  EXPECT_EQ(web::shift_bytes("\x01" "a", 2, 0), "\xFF" "_");
  EXPECT_EQ(web::shift_bytes("ab\x01" "cd", 1, 0), "`a") << "the text ends where a byte became zero";
  EXPECT_EQ(web::shift_bytes("a", 256 + 1, 1), "b");
  EXPECT_EQ(web::shift_bytes("a", -1, 1), "`");
  EXPECT_EQ(web::shift_bytes("", 9, 1), "");
}

// Each thread keeps its own compiled patterns and search scratch, and copies of one wrapper
// share a compiled pattern across threads: many threads at once must agree with one.
TEST(ReplyReadersOnManyThreads, GiveTheSameResultsAsOneThread) {
  const std::string reply = "{code:0,msg:first\r\n\r\n\r\nsecond,data:{levename:VIP}}";
  const std::string expected = "first\r\nsecond";
  ASSERT_EQ(web::json_field(reply, "msg"), expected);
  regex::RegexWrapper shared;
  ASSERT_TRUE(shared.Create(R"(\n\s*\r)", "a\r\n\r\nb"));

  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        if (web::json_field(reply, "msg") != expected) ++mismatches[t];
        if (web::json_field(reply, "levename") != "VIP") ++mismatches[t];
        const regex::RegexWrapper copy(shared);
        if (copy.Replace("") != "a\r\nb") ++mismatches[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
