/*
 * Checks the text codecs against fixed tables: URL encoding with its two switches, decoding of the
 * escapes a service reply carries, and the rule that bytes which are not a valid literal body are
 * read as UTF-16LE instead. A final test runs the same conversions on eight threads at once and
 * compares each result with one computed beforehand on a single thread.
 */
#include "web/codecs.h"

#include "shell/code_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using text::gbk;

// The table shows that keep_unreserved keeps only letters, digits, '-' and '.' ("_~*" are still
// escaped), and that as_utf8 turns GBK text into UTF-8 before escaping: "中" gives %E4%B8%AD with
// it and %D6%D0 without. Hex digits are always upper case.
TEST(UrlEncode, EncodesEveryByteExceptUnreservedOnesWhenAsked) {
  struct Case {
    std::string text;
    bool keep_unreserved, as_utf8;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", true, true, ""},
      {"a b/" + gbk("中"), true, true, "a%20b%2F%E4%B8%AD"},
      {"A", false, false, "%41"},
      {"\n", true, true, "%0A"},
      {"-.09AZaz", true, false, "-.09AZaz"},
      {"_~*/+ ", true, true, "%5F%7E%2A%2F%2B%20"},
      {gbk("中"), true, false, "%D6%D0"},  // the GBK bytes themselves
      {"\x7F\xFF", false, false, "%7F%FF"},
  };
  for (const auto& c : cases) {
    // Designated initializers must follow the declaration order of the options struct,
    // keep_unreserved before as_utf8.
    EXPECT_EQ(web::url_encode(c.text, {.keep_unreserved = c.keep_unreserved, .as_utf8 = c.as_utf8}), c.expected) << c.text;
  }
}

struct DecodeCase {
  const char* what;
  std::string input;
  std::string expected;
};

// Each case is checked on its own, so one failing line does not stop the rest; what names the case
// in the failure message.
void expect_decodes(const std::vector<DecodeCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(web::decode_u_escapes(c.input), c.expected) << c.what;
}

// Characters outside GBK become '?'. Percent escapes are decoded only when complete. A leading CR
// is dropped, but a leading CR LF is kept. "%5Cu0041" shows that the backslash a percent escape
// yields is not decoded again.
TEST(DecodeUEscapes, DecodesWhatTheServiceSends) {
  expect_decodes({
      {"unicode escapes", R"(\u4e2d\u6587)", gbk("中文")},
      {"right single quote becomes an apostrophe", R"(It\u2019s)", "It's"},
      {"escaped slash", R"(a\/b)", "a/b"},
      {"escaped line feed", R"(\n)", "\n"},
      {"real CR LF comes back", "a\r\nb", "a\r\nb"},
      {"literal {$} becomes CR LF", "a{$}b", "a\r\nb"},
      {"two-digit percent escape", "%41", "A"},
      {"lone percent left alone", "100% sure", "100% sure"},
      {"percent with too few digits", "%u12 %4", "%u12 %4"},
      {"escaped backslash before u", R"(\\u0041)", "A"},
      {"character outside GBK", R"(\u0e01)", "?"},
      {"empty text", "", ""},
      {"GBK text passes through", gbk("中文abc"), gbk("中文abc")},
      {"apostrophe survives", "it's", "it's"},
      {"GBK right single quote also becomes an apostrophe", gbk("a’b"), "a'b"},
      {"escaped percent sign is decoded once only", "%5Cu0041", R"(\u0041)"},
      {"bare \\u without digits", R"(\u)", "%u"},
      {"leading CR dropped", "\rabc", "abc"},
      {"line breaks, marks and apostrophes together", "a\r\na\r\nbb{$}c''", "a\r\na\r\nbb\r\nc''"},
      {"only line breaks", "\r\n\r\n\r\n\r\n", "\r\n\r\n\r\n\r\n"},
      {"leading CR LF kept", "\r\nabc", "\r\nabc"},
  });
}

// Escapes are undone before percent escapes: \x25 yields '%', and the "%u4e2d" that follows then
// decodes to 中. An octal escape takes up to three digits while the value stays at or below 377, so
// \400 is \40 (a space) followed by '0'.
TEST(DecodeUEscapes, FollowsScriptStringLiteralEscapes) {
  expect_decodes({
      {"single-character escapes", R"(\b\t\v\f\r)", "\b\t\v\f\r"},
      {"quotes and backslash", R"(\'\"\\)", "'\"\\"},
      {"hex escape", R"(\x41\x6a)", "Aj"},
      {"incomplete hex escape stands for x", R"(\xZ1)", "xZ1"},
      {"octal escape, three digits", R"(\101)", "A"},
      {"octal escape, two digits then a digit", R"(\1018)", "A8"},
      {"octal escape above 377 takes two digits", R"(\400)", " 0"},
      {"octal 377 is outside GBK", R"(\377)", "?"},
      {"eight and nine stand for themselves", R"(\8\9)", "89"},
      {"any other character stands for itself", R"(\q\%)", "q%"},
      {"a zero code unit ends the decoded text", R"(a\0b)", "a"},
      {"escape producing a percent escape is unescaped", R"(\x25u4e2d)", gbk("中")},
  });
}

// The last case shows that CR LF is turned into the {$} marker before the bytes are read as
// UTF-16LE. An odd final byte contributes no character.
TEST(DecodeUEscapes, ReadsTheBytesAsUtf16WhenTheLiteralIsInvalid) {
  expect_decodes({
      // 61 62 5C 00 is not a literal body (it ends in a lone backslash); read as UTF-16LE,
      // "ab" is U+6261.
      {"trailing backslash", "ab\\", gbk("扡")},
      {"bare line feed", "a\nb", "?"},   // 61 0A -> U+0A61, not in GBK; the odd "b" is dropped
      {"bare CR inside", "a\rb", "?"},   // 61 0D -> U+0D61
      {"trailing backslash after CR LF", "\r\n\\", gbk("⑻屽")},  // the bytes of "{$}\" as UTF-16LE
  });
}

// Converters are kept per thread; many threads converting at once must each get the same
// answers as one thread alone.
TEST(CodecsOnManyThreads, GiveTheSameResultsAsOneThread) {
  const std::string reply = R"(\u4e2d\u6587\r\nIt\u2019s %41 \x42)";
  std::string article;
  for (int i = 0; i < 300; ++i) article += gbk("文") + "z";
  // The reference results are computed on the main thread before any worker starts, and the
  // workers only read them.
  const std::string decoded = web::decode_u_escapes(reply);
  const std::string utf8 = text::gbk_to_utf8(article);
  const long count = text::char_count(article);

  std::vector<std::thread> threads;
  // Each thread owns one counter, so no two threads write the same int. The counters are read only
  // after join.
  std::vector<int> mismatches(8, 0);
  for (int t = 0; t < 8; ++t) {
    // Shared inputs are captured by reference, and t is captured by value, so each lambda keeps
    // its own index.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        if (web::decode_u_escapes(reply) != decoded) ++mismatches[t];
        if (text::gbk_to_utf8(article) != utf8) ++mismatches[t];
        if (text::utf8_to_gbk(utf8) != article) ++mismatches[t];
        if (text::char_count(article) != count) ++mismatches[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
