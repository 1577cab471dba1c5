// One copy per user, with real processes: a later start asks the running copy to show its
// window and ends; once the first copy is gone, even killed, the next start is the first.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "shell/single_instance.h"
#include "support/temp_folder.h"

#ifdef _WIN32
#include <process.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// A file not yet created reads as an empty string, since nothing can be copied from a stream that
// failed to open; wait_for relies on this while it polls.
std::string read_all(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Runs the helper to its end; its exit code.
int run_helper(const std::string& key, const std::string& marker) {
#ifdef _WIN32
  // Started directly: no shell between, so no quoting rules of one.
  return static_cast<int>(_spawnl(_P_WAIT, SINGLE_INSTANCE_HELPER, SINGLE_INSTANCE_HELPER, key.c_str(), marker.c_str(), nullptr));
#else
  // Only the helper path and the marker are quoted for the shell; the key goes in bare, which
  // holds because unique_key gives only letters, digits and dashes.
  const std::string command = std::string("'") + SINGLE_INSTANCE_HELPER + "' " + key + " '" + marker + "'";
  const int status = std::system(command.c_str());
  // std::system returns a wait status: a normal exit gives the helper's own code, anything else,
  // such as a signal, gives -1, which no test expects.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// A random number below one billion keeps test runs that overlap on the same machine from claiming
// the same name.
std::string unique_key() {
  std::random_device seed;
  return "rewrite-client-test-" + std::to_string(seed() % 1000000000u);
}

// Polls every 20 ms for up to 20 s until the text appears anywhere in the file.
bool wait_for(const std::string& file, const std::string& text) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    if (read_all(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(SingleInstance, ALaterStartAsksTheRunningCopyAndEnds) {
  testsupport::TempFolder folder("single-instance");
  const std::string key = unique_key();
  const std::string first_marker = folder.file("first.txt");
  // The first copy blocks until it is asked twice, so it runs on another thread; its "first" line
  // shows the name is held before any later copy starts.
  auto first = std::async(std::launch::async, [&] { return run_helper(key, first_marker); });
  ASSERT_TRUE(wait_for(first_marker, "first\n"));

  // Each later start ends with 3, and the second question is what lets the first copy leave its
  // loop, so first.get() returns only after the third start.
  EXPECT_EQ(run_helper(key, folder.file("second.txt")), 3);
  EXPECT_TRUE(wait_for(first_marker, "shown\n"));
  EXPECT_EQ(run_helper(key, folder.file("third.txt")), 3);
  EXPECT_EQ(first.get(), 0);
  // The exact contents prove the order: the claim, one "shown" per later start, then the release
  // after the loop.
  EXPECT_EQ(read_all(first_marker), "first\nshown\nshown\nreleased\n");
  EXPECT_FALSE(std::ifstream(folder.file("second.txt")).good()) << "the later copy must not run as a first one";

  // The name is free again: the next start is the first.
  auto next = std::async(std::launch::async, [&] { return run_helper(key, folder.file("next.txt")); });
  // After the first copy released the name, a new helper becomes first, and again two later
  // starts, each ending with 3, let it finish with 0.
  EXPECT_TRUE(wait_for(folder.file("next.txt"), "first\n"));
  EXPECT_EQ(run_helper(key, folder.file("fourth.txt")), 3);
  EXPECT_EQ(run_helper(key, folder.file("fifth.txt")), 3);
  EXPECT_EQ(next.get(), 0);
}

// Claims inside one process: a different name is held separately, a second claim of a held name is
// refused after asking, and the callback of the first claim counts that question once.
TEST(SingleInstance, InProcessClaimsOfOneNameAndOfTwoNames) {
  const std::string key = unique_key();
  std::atomic<int> shown{0};
  shell::InstanceClaim first = shell::claim_first_instance(key, [&] { ++shown; });
  ASSERT_TRUE(first.first);
  shell::InstanceClaim other_name = shell::claim_first_instance(key + "-other", [] {});
  EXPECT_TRUE(other_name.first);
  shell::InstanceClaim later = shell::claim_first_instance(key, [] {});
  EXPECT_FALSE(later.first);
  EXPECT_TRUE(later.asked_running_copy);
  // The callback may run on another thread after claim_first_instance returns, so the count is
  // polled for up to 10 s.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (shown == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(shown, 1);
  // Resetting first drops the claim, and the same name can then be claimed again at once.
  first.first.reset();
  EXPECT_TRUE(shell::claim_first_instance(key, [] {}).first);
}

#ifndef _WIN32
// A copy killed outright leaves its socket file behind; the lock goes with the process.
TEST(SingleInstance, AKilledCopyLeavesNothingThatBlocksTheNextStart) {
  const std::string key = unique_key();
  // The pipe lets the child report whether it became first before the parent kills it; the
  // parent's read blocks until that one byte arrives.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child never returns from this branch: pause waits until SIGKILL, so nothing of the claim
  // is released in an orderly way.
  if (child == 0) {
    shell::InstanceClaim claim = shell::claim_first_instance(key, [] {});
    const char state = claim.first ? 'f' : 'l';
    (void)!::write(ready[1], &state, 1);
    for (;;) ::pause();
  }
  char state = 0;
  ASSERT_EQ(::read(ready[0], &state, 1), 1);
  EXPECT_EQ(state, 'f');
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);

  // Despite what the killed child left, a fresh claim succeeds, and a further claim in this same
  // process is refused and reaches it.
  shell::InstanceClaim next = shell::claim_first_instance(key, [] {});
  ASSERT_TRUE(next.first);
  shell::InstanceClaim later = shell::claim_first_instance(key, [] {});
  EXPECT_FALSE(later.first);
  EXPECT_TRUE(later.asked_running_copy);
}
#endif

// The key starts with "rewrite-client-", uses only lowercase ASCII letters, digits and dashes even
// for a path with Chinese characters, is equal for equal inputs, and differs when either the path
// or the service differs.
TEST(SingleInstance, KeysNameTheProgramAndItsServiceInSafeCharacters) {
  const std::string key = shell::instance_key("/opt/写作/rewrite-client", "https://service.example");
  EXPECT_EQ(key.rfind("rewrite-client-", 0), 0u);
  EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos) << key;
  EXPECT_EQ(key, shell::instance_key("/opt/写作/rewrite-client", "https://service.example"));
  EXPECT_NE(key, shell::instance_key("/home/me/portable/rewrite-client", "https://service.example"));
  EXPECT_NE(key, shell::instance_key("/opt/写作/rewrite-client", "https://127.0.0.1:8443"));
}

}  // namespace
