// A whole sign-in on Windows over HTTPS through Schannel, against the reference service
// (started for these tests by reference_service_fixture.sh): the certificate chain is checked
// against the CA built into this test build, the captcha ties the session, and the service's
// UTF-8 and GBK replies come back as the program's text.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "account/captcha_request.h"
#include "account/sign_in_flow.h"
#include "shell/code_pages.h"
#include "shell/session_state.h"
#include "web/service_api.h"
#include "web/service_call.h"

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

size_t append(char* data, size_t size, size_t count, void* text) {
  static_cast<std::string*>(text)->append(data, size * count);
  return size * count;
}

// The code of the session's captcha, from the service's plain-HTTP test port.
std::string captcha_code(const std::string& control_origin, const std::string& cookies) {
  CURL* easy = curl_easy_init();
  std::string body;
  const std::string url = control_origin + "/__test/captcha";
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_COOKIE, cookies.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  const CURLcode result = curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  return result == CURLE_OK ? body : std::string();
}

class ServiceOverHttps : public ::testing::Test {
 protected:
  void SetUp() override {
    origin_ = environment("REWRITE_TEST_SERVICE_ORIGIN");
    control_ = environment("REWRITE_TEST_UPDATE_ORIGIN");
    ASSERT_FALSE(origin_.empty()) << "REWRITE_TEST_SERVICE_ORIGIN names the service";
    web::service::override_origin_for_testing(origin_);
  }
  shell::SessionState session_;
  std::string origin_;
  std::string control_;
};

TEST_F(ServiceOverHttps, ADemoAccountSignsInWithItsCaptcha) {
  const std::string picture = account::fetch_captcha(session_.cookies);
  ASSERT_FALSE(picture.empty()) << "no captcha over HTTPS";
  const std::string code = captcha_code(control_, session_.cookies.snapshot());
  ASSERT_EQ(code.size(), 4u);

  const account::SignInResult result = account::sign_in_requests(session_, "demo", "demo123", code);
  ASSERT_EQ(result.kind, account::SignInResult::Kind::SignedIn) << text::gbk_to_utf8(result.message);
  EXPECT_EQ(text::gbk_to_utf8(result.user_group), "注册会员");
  EXPECT_FALSE(session_.csrf_token.empty());
}

TEST_F(ServiceOverHttps, AWrongCaptchaIsRefusedWithTheServicesMessage) {
  ASSERT_FALSE(account::fetch_captcha(session_.cookies).empty());
  const account::SignInResult result = account::sign_in_requests(session_, "demo", "demo123", "0000x");
  EXPECT_EQ(result.kind, account::SignInResult::Kind::Refused);
  EXPECT_FALSE(result.message.empty());
}

TEST_F(ServiceOverHttps, NoServiceIsNoReplyWithItsReason) {
  web::service::override_origin_for_testing("https://localhost:1");
  shell::SharedCookieString cookies;
  const web::service::ServiceReply reply = web::service::call_service(web::service::kCaptcha, cookies);
  EXPECT_FALSE(reply.arrived());
  EXPECT_EQ(reply.no_reply, web::NoReplyReason::CannotConnect);
}

}  // namespace
