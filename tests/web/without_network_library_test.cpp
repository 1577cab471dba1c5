// On a system whose libcurl cannot be used, every request ends at once without a reply and
// nothing crashes: the library is loaded on first use, and what fails to load is a network
// failure like any other. Run with LD_LIBRARY_PATH pointing at a libcurl.so.4 that lacks
// libcurl's entry points (tests/web/CMakeLists.txt).
#include <gtest/gtest.h>

#include "web/curl_easy.h"
#include "web/curl_library.h"
#include "web/no_reply.h"
#include "web/web_request.h"

namespace {

TEST(WithoutTheNetworkLibrary, EveryRequestEndsWithoutAReplyAndNothingCrashes) {
  ASSERT_EQ(web::curl::library(), nullptr) << "the test's libcurl.so.4 was not the one found";

  for (const bool reused : {false, true}) {
    SCOPED_TRACE(reused ? "a request handle of the caller's" : "a pooled handle");
    web::RequestHandle handle;
    int status = -1;
    web::NoReplyReason reason = web::NoReplyReason::None;
    web::WebRequestOptions options;
    options.status_code = &status;
    options.no_reply = &reason;
    if (reused) options.reuse_request = &handle;
    EXPECT_EQ(web::web_request("https://127.0.0.1:9/", options), "");
    EXPECT_EQ(status, 0);
    EXPECT_NE(reason, web::NoReplyReason::None);
  }

  EXPECT_EQ(web::http::new_easy_handle(), nullptr);
  web::http::HeaderList headers;
  EXPECT_FALSE(headers.add("Accept: */*"));
  EXPECT_EQ(web::curl::url(), nullptr);
}

}  // namespace
