// Requests on several threads at once share one cookie string: each reads it for its Cookie
// header and merges its reply's cookies back under the string's lock, so none is lost.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "reference_service.h"
#include "service_client.h"
#include "shell/text.h"
#include "web/web_request.h"

namespace {

TEST(SharedCookieStringAcrossThreads, ParallelRequestsLoseNoCookie) {
  testsupport::ReferenceService service;
  constexpr int kThreads = 8;
  constexpr int kRequestsEach = 25;
  // The string starts with one cookie, so after every request has merged its own the count is 8 ×
  // 25 + 1 = 201 items.
  shell::SharedCookieString cookies("start=1");
  // One counter per thread, and each thread writes only its own element, so the counters need no
  // lock.
  std::vector<int> failures(kThreads, 0);

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRequestsEach; ++i) {
        // Names are unique across all threads and requests: thread 3's fifth request uses "t3_4".
        const std::string name = "t" + std::to_string(t) + "_" + std::to_string(i);
        web::WebRequestOptions options;
        options.cookie_string = &cookies;
        int status = 0;
        options.status_code = &status;
        // The set parameter is percent-encoded: for "t3_4" it decodes to "t3_4=v; path=/", and the
        // merged cookie is expected as "t3_4=v".
        web::web_request(service.origin() + "/__test/cookies?set=" + name + "%3Dv%3B%20path%3D%2F", options);
        if (status != 200) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
  const std::vector<std::string> items = text::split(cookies.snapshot(), "; ");
  const std::set<std::string> unique(items.begin(), items.end());
  // A cookie merged twice would leave fewer unique entries than items.
  EXPECT_EQ(items.size(), unique.size()) << "no item twice";
  // Fewer items than 201 means one thread's merge overwrote another's.
  EXPECT_EQ(items.size(), static_cast<std::size_t>(kThreads * kRequestsEach + 1));
  EXPECT_TRUE(unique.count("start=1"));
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kRequestsEach; ++i)
      EXPECT_TRUE(unique.count("t" + std::to_string(t) + "_" + std::to_string(i) + "=v")) << t << "_" << i;
}

}  // namespace
