// Many threads folding replies into one shared cookie string at once, as a rewrite worker
// and the window thread do: no merge may be lost or see a half-written string.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "shell/shared_cookie_string.h"
#include "shell/text.h"
#include "web/cookie_merge.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRepliesPerThread = 2000;  // even: every thread's last reply deletes its "gone" cookie

std::vector<std::string> items_of(const std::string& cookies) { return text::split(cookies, "; "); }

TEST(SharedCookieStringUnderLoad, EveryThreadsLatestCookieSurvivesConcurrentMerges) {
  shell::SharedCookieString shared("start=1");
  std::vector<std::string> failures(kThreads);

  auto worker = [&shared, &failures](int thread) {
    const std::string own = "t" + std::to_string(thread);
    const std::string gone = "gone" + std::to_string(thread);
    for (int i = 0; i < kRepliesPerThread; ++i) {
      // What a request does: a snapshot for the Cookie header, later one merge of the reply.
      const std::string sent = shared.snapshot();
      if (web::find_item(items_of(sent), "start=1") == -1) {
        failures[thread] = "snapshot without the cookie no reply names: " + sent;
        return;
      }
      std::string reply = own + "=" + std::to_string(i) + "; shared=" + own + "_" + std::to_string(i) + "; " +
                          gone + (i % 2 == 0 ? "=x" : "=deleted");
      const std::string merged = web::merge_reply_cookies(shared, reply);
      // Only this thread writes its own cookie, so its newest value must be there right away
      // and no other thread's merge may bring back an older one.
      const auto items = items_of(merged);
      if (web::find_item(items, own + "=" + std::to_string(i)) == -1) {
        failures[thread] = "own cookie lost after reply " + std::to_string(i) + ": " + merged;
        return;
      }
    }
  };

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(worker, t);
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;

  const std::vector<std::string> items = items_of(shared.snapshot());
  for (int t = 0; t < kThreads; ++t) {
    const std::string own = "t" + std::to_string(t);
    EXPECT_NE(web::find_item(items, own + "=" + std::to_string(kRepliesPerThread - 1)), -1) << own;
    EXPECT_FALSE(web::has_cookie_named(items, "gone" + std::to_string(t))) << "deleted cookie came back";
  }
  // "shared" is named by every reply: exactly one value, the last reply of some thread.
  const auto shared_items = std::count_if(items.begin(), items.end(),
                                          [](const std::string& item) { return web::cookie_name(item) == "shared"; });
  EXPECT_EQ(shared_items, 1);
  bool last_reply_of_a_thread = false;
  for (int t = 0; t < kThreads; ++t) {
    const std::string expected = "shared=t" + std::to_string(t) + "_" + std::to_string(kRepliesPerThread - 1);
    last_reply_of_a_thread = last_reply_of_a_thread || web::find_item(items, expected) != -1;
  }
  EXPECT_TRUE(last_reply_of_a_thread);
  EXPECT_NE(web::find_item(items, "start=1"), -1) << "a cookie no reply named was lost";
  EXPECT_EQ(items.size(), static_cast<size_t>(kThreads + 2));
}

}  // namespace
