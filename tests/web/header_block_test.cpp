// Completing the caller's header block, turning it into request headers, and gathering the
// cookies a reply set: the pure steps of a web request.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "web/http_header_block.h"

namespace {

using web::http::complete_header_block;
using web::http::gather_reply_cookies;
using web::http::header_lines;
using web::http::method_name;

// kUrl doubles as the default Referer value.
constexpr const char* kUrl = "https://svc.example/zb_users/plugin/tavro_us/cmd.php?act=verify";
const std::string kUserAgent = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
const std::string kReferer = std::string("Referer: ") + kUrl;

// Numbers 0 to 7 index the method names, and any other value, including a negative one, gives GET.
TEST(MethodTable, NumbersOutsideTheTableSendGet) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "GET"},     {1, "POST"},    {2, "HEAD"},   {3, "PUT"}, {4, "OPTIONS"},
      {5, "DELETE"},  {6, "TRACE"},   {7, "CONNECT"}, {8, "GET"}, {9, "GET"}, {-1, "GET"}, {1000, "GET"}};
  for (const auto& [number, name] : cases) EXPECT_EQ(method_name(number), name) << number;
}

struct BlockCase {
  const char* what;
  std::string given;
  int method;
  std::string expected;
};

// Missing defaults are appended after the caller's lines in a fixed order: Accept, Referer,
// Accept-Language, User-Agent. The form Content-Type is added only for method 1 (POST). A header
// counts as present only when its exact, case-sensitive name stands before the colon, so "accept:"
// and "Accept-Language:" do not count as Accept. On POST, a lower-case content-type is renamed and
// suppresses the default. Lines are joined with CR LF, and no CR LF follows the last one.
TEST(CompleteHeaderBlock, AppendsOnlyTheMissingDefaultsInFixedOrder) {
  const std::string accept = "Accept: */*";
  const std::string lang = "Accept-Language: zh-cn";
  const std::string form = "Content-Type: application/x-www-form-urlencoded";
  const std::vector<BlockCase> cases = {
      {"empty GET gets four lines", "", 0, accept + "\r\n" + kReferer + "\r\n" + lang + "\r\n" + kUserAgent},
      {"empty POST adds the form type", "", 1,
       accept + "\r\n" + kReferer + "\r\n" + lang + "\r\n" + kUserAgent + "\r\n" + form},
      {"own Referer keeps it first", "Referer: x", 0,
       "Referer: x\r\n" + accept + "\r\n" + lang + "\r\n" + kUserAgent},
      {"own Content-Type on POST", "Content-Type: text/plain", 1,
       "Content-Type: text/plain\r\n" + accept + "\r\n" + kReferer + "\r\n" + lang + "\r\n" + kUserAgent},
      {"lower-case content-type renamed on POST", "content-type: text/plain", 1,
       "Content-Type: text/plain\r\n" + accept + "\r\n" + kReferer + "\r\n" + lang + "\r\n" + kUserAgent},
      {"lower-case content-type left alone on GET", "content-type: text/plain", 0,
       "content-type: text/plain\r\n" + accept + "\r\n" + kReferer + "\r\n" + lang + "\r\n" + kUserAgent},
      {"lower-case accept not recognised", "accept: text/html", 0,
       "accept: text/html\r\n" + accept + "\r\n" + kReferer + "\r\n" + lang + "\r\n" + kUserAgent},
      {"Accept-Language alone does not count as Accept", "Accept-Language: en", 0,
       "Accept-Language: en\r\n" + accept + "\r\n" + kReferer + "\r\n" + kUserAgent},
      {"everything given: nothing added", "Accept: a\r\nReferer: r\r\nAccept-Language: l\r\nUser-Agent: u", 0,
       "Accept: a\r\nReferer: r\r\nAccept-Language: l\r\nUser-Agent: u"},
      {"HEAD gets no content type", "", 2, accept + "\r\n" + kReferer + "\r\n" + lang + "\r\n" + kUserAgent},
      {"PUT gets no content type", "", 3, accept + "\r\n" + kReferer + "\r\n" + lang + "\r\n" + kUserAgent},
  };
  for (const auto& c : cases) EXPECT_EQ(complete_header_block(c.given, kUrl, c.method), c.expected) << c.what;
}

// The block is split on CR LF, and each line is split at its first colon, with name and value
// trimmed. Lines without a colon or with an empty name are skipped. Duplicates keep their order.
TEST(HeaderLines, SkipsEmptyAndNamelessLinesAndTrims) {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  const std::vector<std::tuple<const char*, std::string, Headers>> cases = {
      {"one line without CR LF", "X-One: 1", {{"X-One", "1"}}},
      {"one nameless line", "no colon here", {}},
      {"empty block", "", {}},
      {"empty lines skipped", "\r\nA: 1\r\n\r\nB: 2\r\n", {{"A", "1"}, {"B", "2"}}},
      {"nothing before the colon", ": v\r\nA: 1", {{"A", "1"}}},
      {"trimmed name and value", "  A  :   x y  \r\nB:", {{"A", "x y"}, {"B", ""}}},
      {"value keeps later colons", "Referer: https://h:1/p", {{"Referer", "https://h:1/p"}}},
      {"order kept", "Z: 1\r\nA: 2\r\nZ: 3", {{"Z", "1"}, {"A", "2"}, {"Z", "3"}}},
  };
  for (const auto& [what, block, expected] : cases) EXPECT_EQ(header_lines(block), expected) << what;
}

// A line is gathered only when it starts with exactly "Set-Cookie: ", matching case and a single
// space. The text up to the first ';' is trimmed and joined to the rest with "; ". Deletion values
// pass through for the merge to drop.
TEST(GatherReplyCookies, KeepsTheFirstPairOfEachExactSetCookieLine) {
  const std::vector<std::tuple<const char*, std::string, std::string>> cases = {
      {"two lines with attributes, in header order", "Set-Cookie: b=2; path=/\r\nSet-Cookie: a=3; path=/\r\n", "b=2; a=3"},
      {"no attributes", "Set-Cookie: a=1\r\n", "a=1"},
      {"other case not gathered", "set-cookie: a=1\r\n", ""},
      {"no space after colon not gathered", "Set-Cookie:a=1\r\n", ""},
      {"no cookies", "Content-Type: text/html\r\nContent-Length: 2\r\n", ""},
      {"empty headers", "", ""},
      {"other headers between", "Date: x\r\nSet-Cookie: s=1; HttpOnly\r\nServer: y\r\nSet-Cookie: t=2\r\n", "s=1; t=2"},
      {"last line without CR LF", "Set-Cookie: a=1; path=/", "a=1"},
      {"value trimmed", "Set-Cookie:   a=1   ; path=/\r\n", "a=1"},
      {"deletion passed on", "Set-Cookie: k=deleted; expires=Thu, 01 Jan 1970 00:00:01 GMT\r\n", "k=deleted"},
      {"same name twice kept twice", "Set-Cookie: a=1\r\nSet-Cookie: a=2\r\n", "a=1; a=2"},
      {"Set-Cookie2 not gathered", "Set-Cookie2: a=1\r\n", ""},
      {"status line ignored", "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n", "a=1"},
  };
  for (const auto& [what, headers, expected] : cases) EXPECT_EQ(gather_reply_cookies(headers), expected) << what;
}

}  // namespace
