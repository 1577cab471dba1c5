// Whole exchanges with the reference service over loopback HTTPS: the headers on the wire,
// cookies carried across requests, redirects, error statuses, time limits and size limits.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "reference_service.h"
#include "service_client.h"
#include "shell/code_pages.h"
#include "web/codecs.h"
#include "web/service_api.h"
#include "web/web_request.h"
#include "web_test_support.h"

namespace {

using webtest::echoed_body;
using webtest::echoed_header;
using webtest::echoed_header_lines;
using webtest::echoed_request_line;
using webtest::fetch;

// The whole User-Agent line each echoed request must carry, compared exactly against the line as
// the service saw it.
const std::string kUserAgent = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// One reference service is shared by every test in the suite. It is created once in SetUpTestSuite
// and deleted in TearDownTestSuite, so counters such as connection_count accumulate across tests.
// Tests therefore measure differences, never absolute counts.
class ServiceExchange : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { service_ = new testsupport::ReferenceService(); }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }
  // The origin override is reapplied before each test, so url() builds addresses on the running
  // service's host and port.
  void SetUp() override { web::service::override_origin_for_testing(service_->origin()); }

  static std::string url(const std::string& path) { return web::service::url(path); }
  static testsupport::ReferenceService* service_;
};
testsupport::ReferenceService* ServiceExchange::service_ = nullptr;

// The echoed lines without the ones the HTTP layer adds itself (host and body length).
std::vector<std::string> lines_we_set(const std::string& echo) {
  // Host and Content-Length are dropped because their values depend on the port and the body, not
  // on what the caller set.
  std::vector<std::string> kept;
  for (const auto& line : echoed_header_lines(echo)) {
    // Names are lower-cased before comparing, so "content-length" and "Content-Length" are both
    // dropped.
    const std::string name = text::ascii_lower(web::header_name(line));
    if (name != "host" && name != "content-length") kept.push_back(line);
  }
  return kept;
}

TEST_F(ServiceExchange, RequestCarriesCookieFirstThenTheCompletedBlockInOrder) {
  const std::string echo_url = url("/__test/echo");
  struct Case {
    const char* what;
    int method;
    std::string body;
    std::string body_bytes;
    bool pass_cookies;
    std::string cookies;
    std::string extra;
    std::string request_line;
    std::vector<std::string> headers;
    std::string sent_body;
  };
  // accept, referer, lang and kUserAgent are the headers sent when the caller sets none. The form
  // type is added only to POST requests.
  const std::string accept = "Accept: */*", referer = "Referer: " + echo_url, lang = "Accept-Language: zh-cn",
                    form = "Content-Type: application/x-www-form-urlencoded";
  // The expected order is: Cookie first, and only when a non-empty cookie string is passed. Then
  // come the caller's own extra lines, with header names in canonical case. Then come the defaults
  // the caller did not supply. A method number outside the table is sent as GET.
  const std::vector<Case> cases = {
      {"form POST with a cookie string: Cookie first, then the completed block", 1, "user=x&pass=y", "", true, "a=1", "",
       "POST /__test/echo HTTP/1.1", {"Cookie: a=1", accept, referer, lang, kUserAgent, form}, "user=x&pass=y"},
      {"GET without cookie string: exactly four headers", 0, "", "", false, "", "",
       "GET /__test/echo HTTP/1.1", {accept, referer, lang, kUserAgent}, ""},
      {"empty cookie string sends no Cookie", 0, "", "", true, "", "",
       "GET /__test/echo HTTP/1.1", {accept, referer, lang, kUserAgent}, ""},
      {"method outside the table is GET", 9, "", "", false, "", "",
       "GET /__test/echo HTTP/1.1", {accept, referer, lang, kUserAgent}, ""},
      {"own Referer and type, lower-case name fixed", 1, "q", "", true, "s=1", "Referer: x\r\ncontent-type: text/plain",
       "POST /__test/echo HTTP/1.1", {"Cookie: s=1", "Referer: x", "Content-Type: text/plain", accept, lang, kUserAgent},
       "q"},
      {"body bytes win over body", 1, "text", std::string("b\0y\xFFtes", 7), false, "", "",
       "POST /__test/echo HTTP/1.1", {accept, referer, lang, kUserAgent, form}, std::string("b\0y\xFFtes", 7)},
      {"empty POST body", 1, "", "", false, "", "", "POST /__test/echo HTTP/1.1",
       {accept, referer, lang, kUserAgent, form}, ""},
      {"GBK body goes out as given", 1, text::gbk("用户=张三"), "", false, "", "", "POST /__test/echo HTTP/1.1",
       {accept, referer, lang, kUserAgent, form}, text::gbk("用户=张三")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shell::SharedCookieString cookies(c.cookies);
    // The block is copied because web_request writes the completed header block back into the
    // string it is given.
    std::string extra = c.extra;
    web::WebRequestOptions options;
    options.method = static_cast<web::HttpMethod>(c.method);
    options.body = c.body;
    options.body_bytes = c.body_bytes;
    options.extra_headers = &extra;
    // Cases without pass_cookies leave cookie_string null, so no Cookie header is sent at all.
    if (c.pass_cookies) options.cookie_string = &cookies;
    const auto e = fetch(echo_url, options);
    // The test stops at the first non-200 reply, since the checks below parse the body as an
    // echoed request.
    ASSERT_EQ(e.status, 200);
    EXPECT_EQ(echoed_request_line(e.body), c.request_line);
    EXPECT_EQ(lines_we_set(e.body), c.headers);
    EXPECT_EQ(echoed_body(e.body), c.sent_body);
    // The caller's block now holds the completed block: everything sent but the cookie.
    std::vector<std::string> block_lines = text::split(extra, "\r\n");
    std::vector<std::string> sent = c.headers;
    // The Cookie line is sent but never written into the caller's block, so it is removed before
    // comparing.
    if (!sent.empty() && sent.front().starts_with("Cookie:")) sent.erase(sent.begin());
    EXPECT_EQ(block_lines, sent);
  }
}

TEST_F(ServiceExchange, ReplyCookiesAreGatheredMergedAndSentOnTheNextRequest) {
  // Cookie a=1, the reply sets b=2 then a=3: the reply's cookies lead and replace the old a.
  const std::string set_b_then_a = url("/__test/cookies?set=b%3D2%3B%20path%3D%2F&set=a%3D3%3B%20path%3D%2F");
  {
    shell::SharedCookieString cookies("a=1");
    web::WebRequestOptions options;
    options.cookie_string = &cookies;
    const auto e = fetch(set_b_then_a, options);
    ASSERT_EQ(e.status, 200);
    // The reply's cookies lead, in the order they were set. Any old cookie with the same name is
    // replaced, so a=1 gives way to a=3. The merged string drops attributes such as path.
    EXPECT_EQ(cookies.snapshot(), "b=2; a=3");
    EXPECT_EQ(e.cookies, "b=2; a=3");
    // The raw reply headers still hold the Set-Cookie lines with their attributes. The status line
    // is not included.
    EXPECT_NE(e.headers.find("Set-Cookie: b=2; path=/\r\n"), std::string::npos) << e.headers;
    EXPECT_EQ(e.headers.find("HTTP/1.1"), std::string::npos) << "only header lines";

    // Reusing options, and with them the same SharedCookieString, makes the next request carry the
    // merged cookies.
    const auto echo = fetch(url("/__test/echo"), options);
    EXPECT_EQ(echoed_header(echo.body, "Cookie"), "b=2; a=3");
  }
  // Deletion, replacement, a new cookie and an old one kept, in one reply.
  {
    shell::SharedCookieString cookies("a=1; b=2; k=3");
    web::WebRequestOptions options;
    options.cookie_string = &cookies;
    // After this reply: "k=deleted" removes k, b=20 replaces b, and d=4 is added without its
    // HttpOnly attribute. a=1 is kept after the reply's cookies, giving "b=20; d=4; a=1".
    const auto e = fetch(url("/__test/cookies?set=b%3D20&set=d%3D4%3B%20HttpOnly&set=k%3Ddeleted%3B%20path%3D%2F"),
                         options);
    EXPECT_EQ(cookies.snapshot(), "b=20; d=4; a=1");
    EXPECT_EQ(e.cookies, "b=20; d=4; a=1");
  }
  // Omitted cookie string: nothing sent, nothing merged, only the reply's cookies.
  {
    // Without options no cookie string exists, but e.cookies still reports what the reply set.
    const auto e = fetch(set_b_then_a);
    EXPECT_EQ(e.cookies, "b=2; a=3");
  }
  // Merging off: the caller's string stays as it was.
  {
    // The doubled space is kept on purpose. With merging off the string is not even normalised,
    // unlike after a failed exchange.
    shell::SharedCookieString cookies("a=1;  c=5");
    web::WebRequestOptions options;
    options.cookie_string = &cookies;
    options.auto_merge = false;
    const auto e = fetch(set_b_then_a, options);
    EXPECT_EQ(cookies.snapshot(), "a=1;  c=5");
    EXPECT_EQ(e.cookies, "b=2; a=3");
  }
  // Passed but empty: the reply's cookies become the cookie string.
  {
    // An empty string that is passed still receives the merge, so it ends up holding only the
    // reply's cookies.
    shell::SharedCookieString cookies;
    web::WebRequestOptions options;
    options.cookie_string = &cookies;
    fetch(set_b_then_a, options);
    EXPECT_EQ(cookies.snapshot(), "b=2; a=3");
  }
}

TEST_F(ServiceExchange, ErrorStatusComesBackWithItsBodyAndCookies) {
  // The fault makes the cookies endpoint answer with 500, so the error body comes back to the
  // caller like any other reply.
  service_->set_fault("/__test/cookies", "status500");
  const auto e500 = fetch(url("/__test/cookies?set=x%3D1"));
  EXPECT_EQ(e500.status, 500);
  EXPECT_EQ(e500.body, "Internal Server Error");

  // A redirect request without "to" and "code" gets the service's own 400 text. An error status
  // does not discard the body or the reply headers.
  const auto e400 = fetch(url("/__test/redirect"));
  EXPECT_EQ(e400.status, 400);
  EXPECT_EQ(e400.body, "need to= and a 3xx code=\n");
  EXPECT_NE(e400.headers.find("Content-Type: text/plain"), std::string::npos) << e400.headers;
}

// The target goes into a single query value, percent-encoded so that its own "?", "&" and "="
// cannot split the redirect's query. The code defaults to 302.
std::string redirect_to(const std::string& origin, const std::string& target, int code = 302) {
  return origin + "/__test/redirect?code=" + std::to_string(code) + "&to=" + web::url_encode(target, {.keep_unreserved = true});
}

TEST_F(ServiceExchange, RedirectsFollowedOnlyWhereSafeAndCookiesStayWithTheService) {
  webtest::PlainHttpServer redirector;  // plain HTTP on loopback: another origin than the service
  ASSERT_TRUE(redirector.running());
  const std::string origin = service_->origin();
  const std::string echo = origin + "/__test/echo";
  // Same service under the other loopback name: a different host for the cookie string.
  std::string other_host = echo;
  other_host.replace(other_host.find("127.0.0.1"), 9, "localhost");

  struct Case {
    const char* what;
    std::string url;
    int method;
    bool no_redirect;
    int status;
    std::string request_line;  // of the echoed final request; empty: no echo expected
    std::string cookie;        // Cookie header the final request carried
    std::string sent_body;
  };
  const std::string get_echo = "GET /__test/echo HTTP/1.1", post_echo = "POST /__test/echo HTTP/1.1";
  // A case with status 0 is a redirect the client refuses, ending like no reply. Redirects stop
  // after ten, and switching from https to http or to any other scheme is refused. 302 and 303
  // turn a POST into a GET without a body.
  const std::vector<Case> cases = {
      {"followed within the service", redirect_to(origin, echo), 0, false, 200, get_echo, "s=1", ""},
      {"301 followed", redirect_to(origin, echo, 301), 0, false, 200, get_echo, "s=1", ""},
      {"308 followed", redirect_to(origin, echo, 308), 0, false, 200, get_echo, "s=1", ""},
      {"not followed when asked", redirect_to(origin, echo), 0, true, 302, "", "", ""},
      {"another host gets no cookie", redirect_to(origin, other_host), 0, false, 200, get_echo, "(absent)", ""},
      {"from another origin, no cookie either", redirector.chain(1, echo), 0, false, 200, get_echo, "(absent)", ""},
      {"POST after 302 becomes GET", redirector.chain(1, echo, 302), 1, false, 200, get_echo, "(absent)", ""},
      {"POST after 303 becomes GET", redirector.chain(1, echo, 303), 1, false, 200, get_echo, "(absent)", ""},
      {"POST after 307 within the service stays POST", redirect_to(origin, echo, 307), 1, false, 200, post_echo, "s=1",
       "form=1"},
      {"POST after 308 within the service stays POST", redirect_to(origin, echo, 308), 1, false, 200, post_echo, "s=1",
       "form=1"},
      // 307 and 308 would carry the body to another origin: refused like no reply.
      {"307 to another origin fails", redirector.chain(1, echo, 307), 1, false, 0, "", "", ""},
      {"308 to another origin fails", redirector.chain(1, echo, 308), 1, false, 0, "", "", ""},
      {"ten redirects are followed", redirector.chain(10, echo), 0, false, 200, get_echo, "(absent)", ""},
      {"eleven redirects fail", redirector.chain(11, echo), 0, false, 0, "", "", ""},
      {"https down to http fails", redirect_to(origin, service_->update_origin() + "/gx.txt"), 0, false, 0, "", "", ""},
      {"no other scheme", redirect_to(origin, "file:///etc/hostname"), 0, false, 0, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from "s=1", so the echoed Cookie shows whether the final hop counted as
    // the service.
    shell::SharedCookieString cookies("s=1");
    web::WebRequestOptions options;
    options.method = static_cast<web::HttpMethod>(c.method);
    // Only POST cases carry a body, so only a 307 or 308 kept within the service should echo
    // "form=1".
    options.body = c.method == 1 ? "form=1" : "";
    options.no_redirect = c.no_redirect;
    options.cookie_string = &cookies;
    const auto e = fetch(c.url, options);
    EXPECT_EQ(e.status, c.status);
    if (!c.request_line.empty()) {
      EXPECT_EQ(echoed_request_line(e.body), c.request_line);
      EXPECT_EQ(echoed_header(e.body, "Cookie"), c.cookie);
      // The Referer goes with the cookie string: never to another origin.
      if (c.cookie == "(absent)") {
        EXPECT_EQ(echoed_header(e.body, "Referer"), "(absent)");
      }
      EXPECT_EQ(echoed_body(e.body), c.sent_body);
    } else if (c.status == 302) {
      EXPECT_EQ(e.body, "redirect\n");
      EXPECT_NE(e.headers.find("Location: " + echo), std::string::npos) << e.headers;
    } else {
      EXPECT_EQ(e.body, "");
      EXPECT_EQ(e.headers, "");
    }
  }
}

TEST_F(ServiceExchange, StalledOrBrokenReplyEndsAsAFailureWithoutRetry) {
  for (const char* mode : {"stall", "break"}) {
    SCOPED_TRACE(mode);
    // Armed for one request: a retry would get a good answer and show as status 200.
    service_->set_fault("/__test/cookies", mode, 8);
    shell::SharedCookieString cookies("z=9;  y=8");
    web::WebRequestOptions options;
    options.cookie_string = &cookies;
    // A one-second limit makes the stall fail quickly, far sooner than the server would answer.
    options.timeout_s = 1;
    const auto started = std::chrono::steady_clock::now();
    const auto e = fetch(url("/__test/cookies?set=n%3D1"), options);
    const auto waited = std::chrono::steady_clock::now() - started;
    // A stalled or broken reply is a failure: status 0, no body and no headers.
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.body, "");
    EXPECT_EQ(e.headers, "");
    // The failed exchange only normalises the cookie string.
    EXPECT_EQ(cookies.snapshot(), "z=9; y=8");
    EXPECT_EQ(e.cookies, "z=9; y=8");
    EXPECT_LT(waited, std::chrono::seconds(7)) << "gave up on the stall well before the server answered";
  }
}

TEST_F(ServiceExchange, AReplyThatARedirectBroughtFromAnotherOriginSetsNoCookie) {
  std::string other_origin = service_->origin();
  // The same service under "localhost" counts as another origin for the cookie string.
  other_origin.replace(other_origin.find("127.0.0.1"), 9, "localhost");
  shell::SharedCookieString cookies("sid=real");
  web::WebRequestOptions options;
  options.cookie_string = &cookies;
  const auto e = fetch(redirect_to(service_->origin(), other_origin + "/__test/cookies?set=sid%3Devil%3B%20path%3D%2F"),
                       options);
  EXPECT_EQ(e.status, 200);
  // The redirect's final hop came from another origin, so its Set-Cookie is ignored and the real
  // sid survives.
  EXPECT_EQ(cookies.snapshot(), "sid=real");
  // The same reply from the service's own origin does set it.
  fetch(url("/__test/cookies?set=sid%3Dfresh%3B%20path%3D%2F"), options);
  // The same Set-Cookie from the service's own origin replaces sid in the usual way.
  EXPECT_EQ(cookies.snapshot(), "sid=fresh");
}

TEST_F(ServiceExchange, ATrickleOfBytesEndsAtTheWholeExchangeLimit) {
  webtest::PlainHttpServer server;
  ASSERT_TRUE(server.running());
  web::NoReplyReason why = web::NoReplyReason::None;
  int status = -1;
  web::WebRequestOptions options;
  options.timeout_s = 1;  // per phase; the whole exchange may take four times that
  options.no_reply = &why;
  options.status_code = &status;
  const auto started = std::chrono::steady_clock::now();
  // The trickle server keeps sending bytes, so no single phase goes quiet. Only the whole-exchange
  // limit of four times the phase limit ends the request.
  EXPECT_EQ(web::web_request(server.trickle_url(), options), "");
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(status, 0);
  // The caller learns why there was no reply through no_reply, set here to TimedOut.
  EXPECT_EQ(why, web::NoReplyReason::TimedOut);
  // 3500 ms sits just under the four-second whole-exchange limit. Giving up sooner would mean the
  // one-second phase limit had ended the trickle.
  EXPECT_GE(waited, std::chrono::milliseconds(3500));
  EXPECT_LT(waited, std::chrono::seconds(15)) << "the trickle would have lasted 30 s";
}

TEST_F(ServiceExchange, ReplyBodyIsLimitedTo32MiB) {
  // 32 MiB is 33,554,432 bytes. A body of exactly that size is accepted.
  constexpr long kLimit = 32L * 1024 * 1024;
  const auto at_limit = fetch(url("/__test/big?bytes=" + std::to_string(kLimit)));
  EXPECT_EQ(at_limit.status, 200);
  EXPECT_EQ(static_cast<long>(at_limit.body.size()), kLimit);

  const auto beyond = fetch(url("/__test/big?bytes=" + std::to_string(kLimit + 1)));
  // One byte over the limit fails the whole exchange: status 0 and an empty body, not a truncated
  // body.
  EXPECT_EQ(beyond.status, 0);
  EXPECT_TRUE(beyond.body.empty());
}

TEST_F(ServiceExchange, LaterRequestsReuseTheConnection) {
  ASSERT_EQ(fetch(url("/__test/echo")).status, 200);  // warm: one pooled connection open
  // The count is taken after the warm-up, so the pooled connection opened by the first request is
  // already included.
  const long before = service_->connection_count();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(fetch(url("/__test/echo")).status, 200);
  // A caller-owned RequestHandle keeps its own connection apart from the pool. It opens one
  // connection and reuses it for all three requests, so the count rises by exactly one.
  web::RequestHandle handle;
  web::WebRequestOptions reuse;
  reuse.reuse_request = &handle;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(fetch(url("/__test/echo"), reuse).status, 200);
  const long after = service_->connection_count();
  ASSERT_GE(before, 1);
  // The pooled requests opened nothing new; the caller's own handle opened one connection.
  EXPECT_EQ(after - before, 1);
}

}  // namespace
