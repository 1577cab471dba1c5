#include "web/reply_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "regex/regex_wrapper.h"
#include "web/codecs.h"

namespace {

using web::gbk;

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
