// The serial worker runs tasks from many threads one at a time, in the order each thread
// gave them, off the caller's thread, and runs what is still queued before it goes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "shell/serial_worker.h"

namespace {

TEST(SerialWorker, RunsTasksOneAtATimeInOrderOffTheCallersThread) {
  std::vector<int> seen;  // touched by the worker only
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> on_caller{false};
  const auto caller = std::this_thread::get_id();
  {
    shell::SerialWorker worker;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
      posters.emplace_back([&, t] {
        for (int i = 0; i < 250; ++i) {
          worker.post([&, value = t * 1000 + i] {
            if (running.fetch_add(1) != 0) overlapped = true;
            if (std::this_thread::get_id() == caller) on_caller = true;
            seen.push_back(value);
            running.fetch_sub(1);
          });
        }
      });
    }
    for (auto& poster : posters) poster.join();
  }  // destroyed with tasks possibly still queued: they all run first
  ASSERT_EQ(seen.size(), 1000u);
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(on_caller);
  std::vector<int> last(4, -1);
  for (const int value : seen) {
    EXPECT_GT(value % 1000, last[static_cast<std::size_t>(value / 1000)]) << "out of order";
    last[static_cast<std::size_t>(value / 1000)] = value % 1000;
  }
}

}  // namespace
