// The method table on the wire, and which body each method carries.
#include <gtest/gtest.h>

#include <string>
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
    options.method = c.method;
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
  head.method = 2;
  head.reply_headers = &headers;
  head.status_code = &status;
  EXPECT_EQ(web::web_request(server.method_url(), head), "");
  EXPECT_EQ(status, 200);
  EXPECT_NE(headers.find("X-Method: HEAD\r\n"), std::string::npos) << headers;
}

}  // namespace
