// Requests through a real proxy on loopback (tinyproxy demanding Basic credentials): the
// credentials go to the proxy and never through the tunnel to the service.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "reference_service.h"
#include "service_client.h"
#include "tiny_proxy.h"
#include "web/web_request.h"

namespace {

int port_of(const std::string& origin) { return std::stoi(origin.substr(origin.rfind(':') + 1)); }

TEST(Proxy, BasicCredentialsReachTheProxyOnlyWhenAskedFor) {
  testsupport::ReferenceService service;
  // The proxy demands these credentials and is also given the service's port, so it can carry
  // requests on to the service under test.
  webtest::TinyProxy proxy("proxyuser", "s3cret", port_of(service.origin()));
  ASSERT_TRUE(proxy.running());
  const std::string echo = service.origin() + "/__test/echo";

  struct Case {
    const char* what;
    std::string user;
    std::string password;
    // An empty optional leaves proxy_auth_mode unset, which is a separate case from any number.
    std::optional<int> mode;
    int status;  // 0: the proxy refused the tunnel (407), so no reply arrived
  };
  // Only an unset mode or mode 1, with the right user and password, gets through the proxy. Modes
  // 0 and 2, an empty user and a wrong password all end as a refused tunnel, which shows here as
  // status 0.
  const std::vector<Case> cases = {
      {"mode omitted sends the credentials", "proxyuser", "s3cret", std::nullopt, 200},
      {"mode 1 sends them", "proxyuser", "s3cret", 1, 200},
      {"mode 0 sends none", "proxyuser", "s3cret", 0, 0},
      {"mode 2 sends none", "proxyuser", "s3cret", 2, 0},
      {"empty user sends none", "", "s3cret", std::nullopt, 0},
      {"wrong password is refused", "proxyuser", "wrong", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh cookie string, so the echoed Cookie header can only be "sid=abc".
    // This shows the service's cookie still passes through the tunnel while the proxy credentials
    // stop at the proxy.
    shell::SharedCookieString cookies("sid=abc");
    web::WebRequestOptions options;
    options.proxy = proxy.address();
    options.proxy_user = c.user;
    options.proxy_password = c.password;
    options.proxy_auth_mode = c.mode;
    options.cookie_string = &cookies;
    const auto e = webtest::fetch(echo, options);
    EXPECT_EQ(e.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(webtest::echoed_header(e.body, "Proxy-Authorization"), "(absent)");
      EXPECT_EQ(webtest::echoed_header(e.body, "Cookie"), "sid=abc");
    } else {
      // When the tunnel is refused no reply reaches the caller, so the body stays empty.
      EXPECT_EQ(e.body, "");
    }
  }
}

TEST(Proxy, PlainHttpThroughTheProxyCarriesTheCredentialsToItOnly) {
  testsupport::ReferenceService service;
  webtest::TinyProxy proxy("proxyuser", "s3cret", port_of(service.origin()));
  ASSERT_TRUE(proxy.running());
  // The loop runs twice: once with the mode unset, which sends the credentials, and once with mode
  // 0, which sends none.
  for (const std::optional<int> mode : {std::optional<int>(), std::optional<int>(0)}) {
    SCOPED_TRACE(mode ? "mode 0" : "mode omitted");
    web::WebRequestOptions options;
    options.proxy = proxy.address();
    options.proxy_user = "proxyuser";
    options.proxy_password = "s3cret";
    options.proxy_auth_mode = mode;
    // update_origin is the service's plain-HTTP address. The proxy forwards the request itself
    // instead of opening a tunnel, so its refusal comes back as an ordinary 407 reply rather than
    // as status 0.
    const auto e = webtest::fetch(service.update_origin() + "/__test/echo", options);
    if (!mode) {
      EXPECT_EQ(e.status, 200);
      // The proxy is forwarding the request here, but the service still sees no
      // Proxy-Authorization header.
      EXPECT_EQ(webtest::echoed_header(e.body, "Proxy-Authorization"), "(absent)");
    } else {
      EXPECT_EQ(e.status, 407);  // the proxy's own answer, passed back like any other reply
    }
  }
}

TEST(Proxy, NoProxyMeansDirectWhateverTheEnvironmentSays) {
  testsupport::ReferenceService service;
  ::setenv("https_proxy", "http://127.0.0.1:1", 1);
  ::setenv("HTTPS_PROXY", "http://127.0.0.1:1", 1);
  ::setenv("all_proxy", "http://127.0.0.1:1", 1);
  // The variables are removed before any expectation runs, so a failed check here cannot leave
  // them set for later tests.
  const auto e = webtest::fetch(service.origin() + "/__test/echo");
  ::unsetenv("https_proxy");
  ::unsetenv("HTTPS_PROXY");
  ::unsetenv("all_proxy");
  EXPECT_EQ(e.status, 200);
}

}  // namespace
