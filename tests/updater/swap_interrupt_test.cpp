// The replacement script cut at every step: the script is stopped right at the start of a
// step and ended with SIGKILL there. Wherever that happens, the program file exists, can be
// run, and is byte for byte the old program or the new one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_files.h"
#include "updater/swap_script.h"

namespace fs = std::filesystem;

namespace {

using testsupport::read_all;
using testsupport::write_file;

constexpr const char* kProgramName = "my app";

std::string program_text(const std::string& version) { return "#!/bin/sh\necho " + version + " > marker\n"; }

// The script with "stop here" put in at the start of step `stop_at` (0 = first step);
// past the last step it runs to its end.
std::string script_stopping_at(const std::string& script, std::size_t stop_at) {
  std::string out;
  std::size_t step = 0;
  std::size_t at = 0;
  while (at < script.size()) {
    std::size_t end = script.find('\n', at);
    if (end == std::string::npos) end = script.size() - 1;
    const std::string line = script.substr(at, end - at + 1);
    out += line;
    if (line.rfind(updater::kSwapStepMarker, 0) == 0 && step++ == stop_at) out += "kill -STOP $$\n";
    at = end + 1;
  }
  return out;
}

std::size_t step_count(const std::string& script) {
  std::size_t count = 0;
  for (std::size_t at = script.find(updater::kSwapStepMarker); at != std::string::npos;
       at = script.find(updater::kSwapStepMarker, at + 1)) {
    ++count;
  }
  return count;
}

TEST(SwapInterrupted, TheProgramFileIsTheOldOrTheNewOneWhereverTheScriptIsKilled) {
  const fs::path root = fs::temp_directory_path() / ("swap-cut-" + std::to_string(getpid()));
  const std::string probe_script = updater::shell_swap_script("/x", kProgramName, 1);
  const std::size_t steps = step_count(probe_script);
  ASSERT_GE(steps, 4u);

  for (std::size_t stop_at = 0; stop_at <= steps; ++stop_at) {
    SCOPED_TRACE("stopped at step " + std::to_string(stop_at));
    // A folder per run: a program the last run started may still be writing into its own.
    const fs::path folder = root / ("run " + std::to_string(stop_at));
    fs::create_directories(folder);
    const fs::path program = folder / kProgramName;
    write_file(program, program_text("old"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // A fresh download carries no execute bits until it is readied for the swap.
    write_file(folder / updater::kDownloadFileName, program_text("new"), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(updater::prepare_download_for_swap(folder.string(), kProgramName));

    const pid_t updating = fork();  // stands in for the running client
    if (updating == 0) {
      sleep(30);
      _exit(0);
    }
    // Reaped as soon as the script ends it, as the client's parent would.
    std::thread reaper([updating] {
      int ended = 0;
      waitpid(updating, &ended, 0);
    });
    const fs::path script_path = folder / updater::kShellScriptName;
    write_file(script_path, script_stopping_at(updater::shell_swap_script(folder.string(), kProgramName, updating), stop_at),
               fs::perms::owner_all);
    const pid_t script = fork();
    if (script == 0) {
      execl("/bin/sh", "sh", script_path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(script, &status, WUNTRACED), script);
    if (WIFSTOPPED(status)) {
      kill(script, SIGKILL);
      waitpid(script, &status, 0);
    }
    kill(updating, SIGKILL);
    reaper.join();

    ASSERT_TRUE(fs::exists(program));
    const std::string now = read_all(program);
    EXPECT_TRUE(now == program_text("old") || now == program_text("new")) << now;
    EXPECT_EQ(access(program.c_str(), X_OK), 0);
    if (stop_at == steps) {
      EXPECT_EQ(now, program_text("new"));
    }
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace
