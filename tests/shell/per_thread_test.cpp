/*
 * Checks that shell::per_thread<T>() gives each thread its own T, that repeated calls on one
 * thread reach the same value, and that the values of threads that have ended are destroyed. A
 * global count of live Counted objects shows the destruction. The second test also touches a
 * standard type so that more than one type is kept per thread.
 */
#include "shell/per_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counted objects constructed minus those destroyed, across all threads.
std::atomic<int> alive{0};

// Touches its own memory when destroyed, as the caches that use per_thread do.
struct Counted {
  Counted() { ++alive; }
  ~Counted() {
    // Writing to its own string during destruction fails loudly if the value is destroyed twice or
    // after its storage is gone.
    text.assign(100, 'x');
    --alive;
  }
  std::string text = std::string(1000, 'a');
  int uses = 0;
};

TEST(PerThread, EachThreadHasItsOwnValueForAllItsUses) {
  // The main thread's value can outlive a test, so it is reset before counting.
  shell::per_thread<Counted>().uses = 0;
  ++shell::per_thread<Counted>().uses;
  ++shell::per_thread<Counted>().uses;
  int other_thread_uses = -1;
  std::thread([&] {
    ++shell::per_thread<Counted>().uses;
    other_thread_uses = shell::per_thread<Counted>().uses;
  }).join();
  EXPECT_EQ(shell::per_thread<Counted>().uses, 2);
  EXPECT_EQ(other_thread_uses, 1);
}

// 20 rounds of 4 threads each create a Counted. After every join, alive must be back to the
// starting count.
TEST(PerThread, ValuesOfEndedThreadsAreDestroyedWithoutHarm) {
  const int before = alive.load();
  for (int round = 0; round < 20; ++round) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
      threads.emplace_back([] {
        shell::per_thread<Counted>().text += "more";
        shell::per_thread<std::vector<std::string>>().assign(50, std::string(64, 'v'));
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(alive.load(), before);
}

}  // namespace
