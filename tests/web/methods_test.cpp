// The method table on the wire, and which body each method carries.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "web/web_request.h"
#include "web_test_support.h"

namespace {

TEST(Methods, EachNumberSendsItsMethodWithTheRightBody) {
  webtest::PlainHttpServer server;
  ASSERT_TRUE(server.running());
  struct Case {
    int method;
    std::string body;
    std::string body_bytes;
    std::string reply;  // METHOD|Content-Length|body as the server saw them
  };
  const std::vector<Case> cases = {
      {0, "", "", "GET|-|"},
      {-1, "", "", "GET|-|"},
      {9, "", "", "GET|-|"},
      {1, "a=1", "", "POST|3|a=1"},
      {1, "", "", "POST|0|"},
      {1, "text", std::string("\x01\x00\x02", 3), std::string("POST|3|\x01\x00\x02", 10)},
      {3, "put-body", "", "PUT|8|put-body"},
      {3, "", "", "PUT|0|"},
      {4, "", "", "OPTIONS|-|"},
      {5, "", "", "DELETE|-|"},
      {5, "gone", "", "DELETE|4|gone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    int status = 0;
    web::WebRequestOptions options;
    options.method = static_cast<web::HttpMethod>(c.method);
    options.body = c.body;
    options.body_bytes = c.body_bytes;
    options.status_code = &status;
    EXPECT_EQ(web::web_request(server.method_url(), options), c.reply);
    EXPECT_EQ(status, 200);
  }

  // HEAD: the reply's headers and status, no body.
  std::string headers;
  int status = 0;
  web::WebRequestOptions head;
  head.method = web::HttpMethod::Head;
  head.reply_headers = &headers;
  head.status_code = &status;
  EXPECT_EQ(web::web_request(server.method_url(), head), "");
  EXPECT_EQ(status, 200);
  EXPECT_NE(headers.find("X-Method: HEAD\r\n"), std::string::npos) << headers;
}

// The server closes a kept-alive connection after a second of quiet (as services do between
// the watchdog's minute ticks); the next request opens a new one and is sent exactly once.
TEST(Connections, ConnectionClosedByTheServerWhileIdleIsReplaced) {
  webtest::PlainHttpServer server;
  ASSERT_TRUE(server.running());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    int status = 0;
    web::WebRequestOptions options;
    options.method = web::HttpMethod::Post;
    options.body = "n=" + std::to_string(i);
    options.status_code = &status;
    EXPECT_EQ(web::web_request(server.method_url(), options), "POST|3|n=" + std::to_string(i));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(server.method_requests(), i + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
  }
}

}  // namespace
