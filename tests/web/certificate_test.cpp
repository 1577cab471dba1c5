// Certificates are verified and host names checked: only a server whose certificate a
// trusted CA issued for the very host name in the URL is answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/curl_library.h"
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
  CURL* easy = web::curl::easy_init();
  std::string body;
  web::curl::easy_setopt(easy, CURLOPT_URL, url.c_str());
  web::curl::easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
  web::curl::easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
  web::curl::easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
  web::curl::easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  web::curl::easy_setopt(easy, CURLOPT_PROXY, "");
  web::curl::easy_perform(easy);
  web::curl::easy_cleanup(easy);
  return body;
}

struct Case {
  const char* what;
  bool issued_by_test_ca;  // else self-signed
  std::string alt_names;
  std::string host;        // host name in the URL
  bool accepted;
};

TEST(Certificates, OnlyATrustedIssuerAndTheRightHostNameAreAccepted) {
  const std::string ca_dir = WEB_TEST_CA_DIR;  // the CA built into this client, with its key
  const std::vector<Case> cases = {
      {"self-signed, right name", false, "IP:127.0.0.1,DNS:localhost", "127.0.0.1", false},
      {"built-in CA, right address", true, "IP:127.0.0.1", "127.0.0.1", true},
      {"built-in CA, right name", true, "DNS:localhost", "localhost", true},
      {"built-in CA, other name", true, "DNS:wrong.example", "127.0.0.1", false},
      {"built-in CA, name only, reached by address", true, "DNS:localhost", "127.0.0.1", false},
  };
  webtest::TempFolder folder;
  ASSERT_TRUE(folder.ok());
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.issued_by_test_ca && ca_dir.empty()) continue;  // built without a test CA
    webtest::TestCertificate certificate;
    ASSERT_TRUE(webtest::make_certificate(folder, "server" + std::to_string(n++), c.alt_names,
                                          c.issued_by_test_ca ? ca_dir : "", certificate));
    webtest::TlsServer server(certificate);
    ASSERT_TRUE(server.running());
    const std::string url = server.url(c.host);
    ASSERT_EQ(fetch_without_verification(url), "hello");

    std::string headers = "unchanged", cookies = "unchanged";
    int status = -1;
    shell::SharedCookieString cookie_string("a=1;  b=2");
    web::WebRequestOptions options;
    options.cookie_string = &cookie_string;
    options.reply_headers = &headers;
    options.reply_cookies = &cookies;
    options.status_code = &status;
    options.timeout_s = 5;
    const std::string body = web::web_request(url, options);

    EXPECT_EQ(body, c.accepted ? "hello" : "");
    EXPECT_EQ(status, c.accepted ? 200 : 0);
    EXPECT_EQ(headers.empty(), !c.accepted);
    // Refused or not, the cookie string goes through the merge (which normalises it).
    EXPECT_EQ(cookie_string.snapshot(), "a=1; b=2");
    EXPECT_EQ(cookies, "a=1; b=2");
  }
}

}  // namespace
