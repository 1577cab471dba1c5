// Certificates are verified: a server whose certificate no trusted CA issued is refused,
// even though the host name in it is right.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include "web/web_request.h"
#include "web_test_support.h"

namespace {

size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// The same server reached by libcurl with verification switched off: proves it is up, so
// a refusal can only come from the certificate check.
std::string fetch_without_verification(const std::string& url) {
  web::ensure_http_initialised();
  CURL* easy = curl_easy_init();
  std::string body;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  return body;
}

TEST(Certificates, SelfSignedServerIsRefusedAsAFailedExchange) {
  webtest::SelfSignedServer server;
  ASSERT_TRUE(server.running());
  ASSERT_EQ(fetch_without_verification(server.url()), "hello");

  std::string headers = "unchanged", cookies = "unchanged";
  int status = -1;
  shell::SharedCookieString cookie_string("a=1;  b=2");
  web::WebRequestOptions options;
  options.cookie_string = &cookie_string;
  options.reply_headers = &headers;
  options.reply_cookies = &cookies;
  options.status_code = &status;
  options.timeout_s = 5;
  const std::string body = web::web_request(server.url(), options);

  EXPECT_EQ(body, "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(headers, "");
  // A failed exchange still normalises the cookie string through the merge.
  EXPECT_EQ(cookie_string.snapshot(), "a=1; b=2");
  EXPECT_EQ(cookies, "a=1; b=2");
}

}  // namespace
