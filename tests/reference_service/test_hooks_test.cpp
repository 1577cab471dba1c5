// The reference service's test hooks: echo in wire order, faults, redirects, big bodies and
// the connection count.
#include "http_fetch.h"
#include "reference_service.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace testsupport {
namespace {

// Write callback that reports every byte as consumed and stores none, so curl_easy_perform
// succeeds on whole pages without keeping them.
std::size_t discard(char*, std::size_t size, std::size_t n, void*) { return size * n; }

// Each test gets its own ReferenceService, so faults and connection counts start fresh per test.
class TestHooks : public ::testing::Test {
 protected:
  ReferenceService svc;

  // Only the URL and extra headers are set, so the method, cookie and body keep FetchRequest's
  // defaults.
  FetchReply get(const std::string& path, std::vector<std::string> headers = {}) {
    FetchRequest r;
    r.url = svc.origin() + path;
    r.headers = std::move(headers);
    return fetch(r);
  }
};

TEST_F(TestHooks, EchoShowsTheRequestLineHeadersInWireOrderAndBody) {
  FetchRequest r;
  r.method = "POST";
  r.url = svc.origin() + "/__test/echo?x=1";
  r.cookie = "b=2; a=1";
  r.headers = {"Zeta: last-letter", "Alpha: first-letter", "Middle: m"};
  r.body = "Center=%E4%B8%AD&Cate=1";
  FetchReply reply = fetch(r);
  ASSERT_EQ(reply.status, 200);
  const std::string& e = reply.body;
  // rfind from position 0 can only match at the very start, so this checks that the echo begins
  // with the request line.
  EXPECT_EQ(e.rfind("POST /__test/echo?x=1 HTTP/1.1\r\n", 0), 0u) << e;
  // Each header is searched with the CR LF around it, so a hit is a whole header line, and the
  // three positions then give their order.
  std::size_t zeta = e.find("\r\nZeta: last-letter\r\n"), alpha = e.find("\r\nAlpha: first-letter\r\n"),
              middle = e.find("\r\nMiddle: m\r\n");
  ASSERT_NE(zeta, std::string::npos);
  ASSERT_NE(alpha, std::string::npos);
  ASSERT_NE(middle, std::string::npos);
  // The echo must keep the order the headers were sent in (Zeta, Alpha, Middle), not sort them by
  // name.
  EXPECT_LT(zeta, alpha);
  EXPECT_LT(alpha, middle);
  EXPECT_NE(e.find("\r\nCookie: b=2; a=1\r\n"), std::string::npos);
  // 27 is the 4 bytes of CR LF CR LF plus the 23-byte body, so the body must follow the end of the
  // headers directly and close the echo.
  EXPECT_EQ(e.substr(e.size() - 27), "\r\n\r\nCenter=%E4%B8%AD&Cate=1");

  // Two echoes on one connection each show their own request.
  EXPECT_NE(get("/__test/echo", {"Only-Second: yes"}).body.find("Only-Second: yes"), std::string::npos);
}

TEST_F(TestHooks, FaultsHitOnlyTheArmedPathAndOnlyTheNextRequests) {
  const std::string path = "/Ucenter";
  // Armed with only a path and a kind, the fault covers one request: the next reply to the same
  // path is 200 again.
  svc.set_fault(path, "status500");
  // Another path passes untouched while the fault is armed.
  EXPECT_EQ(get("/zb_users/plugin/tavro_us/json/Get.php?type=UserNav&csrfToken=x").status, 200);
  EXPECT_EQ(get(path).status, 500);
  EXPECT_EQ(get(path).status, 200) << "one request by default";

  // The fourth argument arms it for two requests, so both replies lack '{' and the third is the
  // normal HTML page.
  svc.set_fault(path, "garbage", 0, 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(get(path).body.find('{'), std::string::npos);
  EXPECT_NE(get(path).body.find("<html"), std::string::npos);

  svc.set_fault(path, "break");
  FetchReply broken = get(path);
  // CURLE_PARTIAL_FILE means the connection closed before the announced body length arrived.
  EXPECT_EQ(broken.curl_code, CURLE_PARTIAL_FILE);
  EXPECT_LT(broken.body.size(), 4096u);

  // A fault on path and query applies to that query only.
  svc.set_fault("/zb_users/plugin/tavro_us/cmd.php?act=verify", "status500");
  // The fault's key includes the query, so the same path with act=qiandao is not hit.
  FetchRequest other;
  other.method = "POST";
  other.url = svc.origin() + "/zb_users/plugin/tavro_us/cmd.php?act=qiandao";
  EXPECT_EQ(fetch(other).status, 200);
  other.url = svc.origin() + "/zb_users/plugin/tavro_us/cmd.php?act=verify";
  EXPECT_EQ(fetch(other).status, 500);

  // The third argument holds the reply for that many seconds; 950 ms rather than 1000 allows for
  // timer granularity.
  svc.set_fault(path, "stall", 1);
  auto start = std::chrono::steady_clock::now();
  FetchReply late = get(path);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(950));
  EXPECT_EQ(late.status, 200) << "a stalled request is answered in the end";

  // The fifth argument replaces the 500 with another server error status, here 503.
  svc.set_fault(path, "status500", 0, 1, 503);
  EXPECT_EQ(get(path).status, 503) << "a server error of another status";

  // clear_faults drops a fault that is armed but has not fired yet.
  svc.set_fault(path, "status500");
  svc.clear_faults();
  EXPECT_EQ(get(path).status, 200);
}

// A slow service does the work (and charges for it) at once, and answers later.
TEST_F(TestHooks, ASlowReplyIsChargedAtOnceAndArrivesAfterItsSeconds) {
  // Signing in gives the cookies the request needs and a points balance to watch.
  const ReferenceService::SignedIn vip = svc.sign_in(kVipUser, kVipPassword);
  const long points_before = svc.points(kVipUser);
  const std::string path = "/zb_users/theme/Tavro_Ai/data/vip.php?type=cx";
  // With "slow" and 2 seconds, the service does the rewrite and deducts the point at once but
  // holds the reply for 2 seconds.
  svc.set_fault(path, "slow", 2);
  FetchRequest rewrite;
  rewrite.method = "POST";
  rewrite.url = svc.origin() + path;
  rewrite.cookie = vip.cookies;
  rewrite.body = "Center=abc&Cate=1&vfcode=";
  const auto start = std::chrono::steady_clock::now();
  FetchReply reply;
  // The fetch runs on its own thread so this thread can watch the balance while the reply is held;
  // reply is read only after join.
  std::thread waiting([&] { reply = fetch(rewrite); });
  // Polls every 20 ms until the balance changes or 2 seconds pass.
  while (svc.points(kVipUser) == points_before && std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Seeing the charge within 1.5 s, well before the 2-second reply, shows it happened before the
  // answer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500)) << "not charged before the reply";
  EXPECT_EQ(points_before - svc.points(kVipUser), 1);
  waiting.join();
  // 1950 ms allows 50 ms of slack below the 2-second delay.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1950));
  EXPECT_EQ(reply.status, 200);
  EXPECT_NE(reply.body.find("\"code\":0"), std::string::npos) << reply.body;
}

TEST_F(TestHooks, RedirectAndBigBody) {
  // The target URL is percent-encoded so its ':' and '/' stay inside the to= parameter; the 301
  // reply shows get does not follow redirects.
  FetchReply redirect = get("/__test/redirect?to=" + percent_encode(svc.origin() + "/Ucenter") + "&code=301");
  EXPECT_EQ(redirect.status, 301);
  EXPECT_NE(redirect.headers.find("Location: " + svc.origin() + "/Ucenter\r\n"), std::string::npos);

  // 1000003 bytes is not a round size; the body repeats the alphabet from 'a', so the last byte,
  // index 1000002, is 'a' + 16 = 'q'.
  FetchReply big = get("/__test/big?bytes=1000003");
  EXPECT_EQ(big.status, 200);
  ASSERT_EQ(big.body.size(), 1000003u);
  EXPECT_EQ(big.body.substr(0, 3), "abc");
  EXPECT_EQ(big.body[1000002], static_cast<char>('a' + 1000002 % 26));
}

TEST_F(TestHooks, ConnectionCountCountsTcpConnectionsNotRequests) {
  // Counts are compared to this starting value, so connections opened before the test do not
  // matter.
  long before = svc.connection_count();
  // A raw curl handle is used so all transfers share one handle and can reuse its connection;
  // CAINFO makes curl check the service's certificate against that file.
  std::string ca = ReferenceService::ca_file();
  CURL* curl = curl_easy_init();
  ASSERT_NE(curl, nullptr);
  curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  std::string url = svc.origin() + "/Ucenter";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  for (int i = 0; i < 12; ++i) ASSERT_EQ(curl_easy_perform(curl), CURLE_OK);  // one kept-alive connection
  EXPECT_EQ(svc.connection_count(), before + 1) << "12 requests on one connection (no cap at 5)";
  // Closing after each transfer: the first still rides the open connection, the next two
  // need a connection each.
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(curl_easy_perform(curl), CURLE_OK);
  curl_easy_cleanup(curl);
  // One connection for the first twelve requests plus one each for the last two transfers gives
  // three in all.
  EXPECT_EQ(svc.connection_count(), before + 3);
}

}  // namespace
}  // namespace testsupport
