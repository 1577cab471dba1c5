// Runs the POSIX replacement script for real in a temporary folder: the process that starts
// it is ended by its id, the download takes the program's place with the old file's mode,
// the program starts again, and the script leaves nothing behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/temp_folder.h"
#include "test_files.h"
#include "updater/swap_script.h"

namespace fs = std::filesystem;

namespace {

using testsupport::read_all;
using testsupport::write_file;

constexpr const char* kProgramName = "my app";  // a space, which every line must quote



// A program that says which version it is by writing the marker file beside itself.
std::string program_text(const std::string& version) {
  return "#!/bin/sh\necho " + version + " > \"$(dirname \"$0\")/marker\"\n";
}

bool wait_for_file(const fs::path& path, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (fs::exists(path) && !read_all(path).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool wait_until_gone(const fs::path& path, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (fs::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Stands in for the running client: starts the script for the program in `folder`, then
// waits to be ended by it.
pid_t start_program_that_updates(const fs::path& folder) {
  const pid_t child = fork();
  if (child == 0) {
    const auto launch = updater::write_swap_script(folder.string(), kProgramName, updater::this_process_id());
    if (!launch.started) _exit(3);
    sleep(30);
    _exit(4);  // the script should have ended us long before
  }
  return child;
}

// Another process whose file name is the program's name, started from another folder.
pid_t start_namesake(const fs::path& other_folder) {
  const fs::path copy = other_folder / kProgramName;
  fs::copy_file("/bin/sleep", copy);
  fs::permissions(copy, fs::perms::owner_all);
  const pid_t child = fork();
  if (child == 0) {
    execl(copy.c_str(), kProgramName, "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

class SwapScriptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    fs::create_directories(folder_);
    fs::create_directories(root_ / "elsewhere");
  }
  testsupport::TempFolder temp_{"swap-run"};
  const fs::path root_ = temp_.path();
  const fs::path folder_ = root_ / "program folder";  // a space in the path, as users have
};

TEST_F(SwapScriptRun, ReplacesTheProgramStartsItAndEndsOnlyTheUpdatingProcess) {
  write_file(folder_ / kProgramName, program_text("old"), fs::perms::owner_all | fs::perms::group_read |
                                                            fs::perms::group_exec);
  // A fresh download carries no execute bits; the old file's mode must be carried over.
  write_file(folder_ / updater::kDownloadFileName, program_text("new"), fs::perms::owner_read | fs::perms::owner_write);
  const pid_t namesake = start_namesake(root_ / "elsewhere");

  const pid_t updating = start_program_that_updates(folder_);
  int status = 0;
  ASSERT_EQ(waitpid(updating, &status, 0), updating);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGKILL);

  ASSERT_TRUE(wait_for_file(folder_ / "marker", std::chrono::seconds(10)));
  EXPECT_EQ(read_all(folder_ / "marker"), "new\n");
  EXPECT_EQ(read_all(folder_ / kProgramName), program_text("new"));
  struct stat info {};
  ASSERT_EQ(stat((folder_ / kProgramName).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0750u);
  EXPECT_TRUE(wait_until_gone(folder_ / updater::kShellScriptName, std::chrono::seconds(10)));
  EXPECT_FALSE(fs::exists(folder_ / updater::kDownloadFileName));
  EXPECT_FALSE(fs::exists(folder_ / (std::string(kProgramName) + ".bak")));

  // The other process with the same file name is still running.
  EXPECT_EQ(waitpid(namesake, &status, WNOHANG), 0);
  kill(namesake, SIGKILL);
  waitpid(namesake, &status, 0);
}

TEST_F(SwapScriptRun, WithoutADownloadTheOldProgramStaysAndStartsAgain) {
  write_file(folder_ / kProgramName, program_text("old"), fs::perms::owner_all);

  const pid_t updating = start_program_that_updates(folder_);
  int status = 0;
  ASSERT_EQ(waitpid(updating, &status, 0), updating);
  ASSERT_TRUE(WIFSIGNALED(status));

  ASSERT_TRUE(wait_for_file(folder_ / "marker", std::chrono::seconds(10)));
  EXPECT_EQ(read_all(folder_ / "marker"), "old\n");
  EXPECT_EQ(read_all(folder_ / kProgramName), program_text("old"));
  EXPECT_TRUE(wait_until_gone(folder_ / updater::kShellScriptName, std::chrono::seconds(10)));
  EXPECT_FALSE(fs::exists(folder_ / (std::string(kProgramName) + ".bak")));
}

}  // namespace
