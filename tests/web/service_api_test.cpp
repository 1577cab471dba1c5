// The service's address pieces and the decoding of its replies.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "build_constants.h"
#include "shell/code_pages.h"
#include "web/http_transport.h"
#include "web/service_api.h"

namespace {

using namespace web::service;

// The origin override changes what origin(), host_name(), home_page() and url() return. TearDown
// puts the built-in origin back after each test, so the next test starts from the built-in
// address.
class ServiceAddress : public ::testing::Test {
 protected:
  void TearDown() override { override_origin_for_testing(build_constants::service_origin); }
};

// The first check relies on earlier tests' TearDown having restored the built-in origin.
TEST_F(ServiceAddress, BuiltInOriginUntilOverridden) {
  EXPECT_EQ(origin(), build_constants::service_origin);
  override_origin_for_testing("https://127.0.0.1:40001");
  EXPECT_EQ(origin(), "https://127.0.0.1:40001");
}

TEST_F(ServiceAddress, HostNameHomePageAndUrlsFollowTheOrigin) {
  // Each row shows a derivation. A trailing "/" is dropped from the home page. The brackets of an
  // IPv6 literal are left out of the host name. A port stays in the home page and in url(), but
  // not in the host name.
  const std::vector<std::tuple<std::string, std::string, std::string, std::string>> cases = {
      // origin as given, host name, home page, url("/Ucenter")
      {"https://127.0.0.1:18443", "127.0.0.1", "https://127.0.0.1:18443", "https://127.0.0.1:18443/Ucenter"},
      {"https://svc.example", "svc.example", "https://svc.example", "https://svc.example/Ucenter"},
      {"https://svc.example/", "svc.example", "https://svc.example", "https://svc.example/Ucenter"},
      {"https://[::1]:8443", "::1", "https://[::1]:8443", "https://[::1]:8443/Ucenter"},
      {"https://localhost:1", "localhost", "https://localhost:1", "https://localhost:1/Ucenter"},
  };
  for (const auto& [given, host, home, ucenter] : cases) {
    SCOPED_TRACE(given);
    override_origin_for_testing(given);
    EXPECT_EQ(host_name(), host);
    EXPECT_EQ(home_page(), home);
    EXPECT_EQ(url(kUserCentre.path), ucenter);
    // Paths with and without a leading "/" both join the origin with exactly one slash.
    EXPECT_EQ(url("Ucenter"), ucenter);
  }
  override_origin_for_testing("https://svc.example");
  // The watchdog path ends in "csrfToken=", so the caller appends the token straight after url().
  // For example, "tok" gives "...&csrfToken=tok".
  EXPECT_EQ(url(kWatchdog.path) + "tok", "https://svc.example/zb_users/plugin/tavro_us/json/Get.php?type=UserNav&csrfToken=tok");
}

// decode_reply first cuts the body at its first zero byte. Then, only for the sign-in, watchdog
// and registration endpoints, it converts UTF-8 to GBK. Rewrite and check-in replies come back as
// the same bytes.
TEST(DecodeReply, CutAtTheFirstZeroByteThenConvertedWhereTheEndpointSendsUtf8) {
  const std::string utf8_msg = "{\"code\":\"1\",\"msg\":\"验证码错误\"}";
  const std::string gbk_msg = text::gbk(utf8_msg);
  // In the "zero byte ends converted text" row, the cut happens before conversion, so the bytes
  // after the zero never reach the converter and only "ok" remains.
  const std::vector<std::tuple<const char*, std::string, Endpoint, std::string>> cases = {
      {"sign-in reply converted", utf8_msg, kSignIn, gbk_msg},
      {"watchdog reply converted", utf8_msg, kWatchdog, gbk_msg},
      {"registration reply converted", utf8_msg, kRegister, gbk_msg},
      {"rewrite reply kept as bytes", "{\"code\":0,\"html\":\"\\u4f60\"}", kRewriteStandard,
       "{\"code\":0,\"html\":\"\\u4f60\"}"},
      {"check-in reply kept as bytes", utf8_msg, kCheckIn, utf8_msg},
      {"zero byte ends the text", std::string("{\"code\":0}\0tail", 15), kCheckIn, "{\"code\":0}"},
      {"zero byte ends converted text", std::string("ok\0\xE9\xAA\x8C", 6), kSignIn, "ok"},
      {"empty body", "", kSignIn, ""},
  };
  for (const auto& [what, body, endpoint, expected] : cases) EXPECT_EQ(decode_reply(body, endpoint), expected) << what;
}

// limit_ms_for turns seconds into milliseconds. Zero and negative values other than -1 fall back
// to 15000 ms. -1 passes through unchanged. For example, 30 becomes 30000 and -5 becomes 15000.
TEST(TimeLimit, SecondsBecomeMillisecondsWithFifteenSecondsByDefault) {
  const std::vector<std::pair<int, long>> cases = {{0, 15000}, {-5, 15000}, {-2, 15000}, {1, 1000},
                                                   {30, 30000}, {-1, -1}};
  for (const auto& [seconds, ms] : cases) EXPECT_EQ(web::http::limit_ms_for(seconds), ms) << seconds;
}

}  // namespace
