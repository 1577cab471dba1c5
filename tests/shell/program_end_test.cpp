// The orderly end, the forced exit and ending a process by its file name, each checked on
// real child processes started from copies of a small helper program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "child_process.h"
#include "shell/program_end.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using testshell::ChildProcess;
using testshell::Ending;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// A temporary folder holding copies of the helper under chosen file names. Every name starts
// with this test process's id, so parallel runs never end each other's copies.
class HelperCopies : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.ok()); }
  // The copies end before their folder goes.
  void TearDown() override { children_.clear(); }

  static std::string unique(const std::string& stem) { return std::to_string(::getpid()) + "-" + stem; }

  // Copies the helper to the folder under `file_name` and returns the copy's path.
  fs::path copy_named(const std::string& file_name) {
    const fs::path copy = folder_ / file_name;
    fs::copy_file(PROGRAM_END_HELPER, copy, fs::copy_options::overwrite_existing);
    return copy;
  }

  ChildProcess& start(const fs::path& program, std::vector<std::string> args) {
    children_.push_back(std::make_unique<ChildProcess>(program.string(), args));
    return *children_.back();
  }

  // Starts a copy that waits until it is killed, once it is really running its own program.
  ChildProcess& start_waiting(const fs::path& program) {
    ChildProcess& child = start(program, {"wait", marker_.string()});
    EXPECT_EQ(child.read_line(), "ready");
    return child;
  }

  std::string marker() const { return read_file(marker_); }

  testsupport::TempFolder temp_{"program-end"};
  const fs::path folder_ = temp_.path();
  const fs::path marker_ = folder_ / "marker.txt";
  std::vector<std::unique_ptr<ChildProcess>> children_;
};

using EndProgram = HelperCopies;

TEST_F(EndProgram, RunsTheCleanUpExactlyOnceFlushesOutputAndExitsWithZero) {
  struct Case {
    const char* mode;
    const char* output;
  };
  for (const Case c : {Case{"end-program", "flushed"}, Case{"cleanup-then-end", "ran"}}) {
    fs::remove(marker_);
    ChildProcess& child = start(PROGRAM_END_HELPER, {c.mode, marker_.string()});
    const std::string output = child.read_rest();
    const auto ending = child.wait_for_end();
    ASSERT_TRUE(ending.has_value()) << c.mode;
    EXPECT_TRUE(ending->exited) << c.mode << " ended by signal " << ending->signal;
    EXPECT_EQ(ending->code, 0) << c.mode;
    EXPECT_EQ(marker(), "cleanup\n") << c.mode;
    EXPECT_EQ(output, c.output) << c.mode;
  }
}

TEST_F(EndProgram, ForcedExitEndsWithZeroWithoutCleanUpOrFurtherWrites) {
  ChildProcess& child = start(PROGRAM_END_HELPER, {"force-exit", marker_.string()});
  const std::string output = child.read_rest();
  const auto ending = child.wait_for_end();
  ASSERT_TRUE(ending.has_value());
  EXPECT_TRUE(ending->exited) << "ended by signal " << ending->signal;
  EXPECT_EQ(ending->code, 0);
  EXPECT_EQ(marker(), "");
  EXPECT_EQ(output, "") << "buffered output must not be written";
}

using TerminateByName = HelperCopies;

TEST_F(TerminateByName, WithoutANameEndsTheCallerWhenItIsTheOnlyCopy) {
  const fs::path program = copy_named(unique("Lone-Helper-Copy-With-A-Long-Name"));
  ChildProcess& child = start(program, {"terminate-own", marker_.string()});
  const auto ending = child.wait_for_end();
  ASSERT_TRUE(ending.has_value());
  EXPECT_EQ(ending->signal, SIGKILL);
  EXPECT_EQ(marker(), "") << "nothing may run after the call, not even the clean-up";
}

TEST_F(TerminateByName, WithoutANameEndsWhicheverCopyComesFirstInTheProcessList) {
  const fs::path program = copy_named(unique("Twin-Helper"));
  ChildProcess& waiting = start_waiting(program);
  ChildProcess& caller = start(program, {"terminate-own", marker_.string()});
  const auto caller_ending = caller.wait_for_end();
  ASSERT_TRUE(caller_ending.has_value());
  if (waiting.pid() < caller.pid()) {
    // The other copy was first: it is ended and the caller goes on with its next step.
    const auto waiting_ending = waiting.wait_for_end();
    ASSERT_TRUE(waiting_ending.has_value());
    EXPECT_EQ(waiting_ending->signal, SIGKILL);
    EXPECT_TRUE(caller_ending->exited);
    EXPECT_EQ(caller_ending->code, 3);
    EXPECT_EQ(marker(), "returned true\n");
  } else {
    EXPECT_EQ(caller_ending->signal, SIGKILL);
    EXPECT_TRUE(waiting.still_running());
    EXPECT_EQ(marker(), "");
  }
}

struct NameCase {
  const char* behaviour;
  std::string file_stem;  // the copies' file name, after the unique prefix
  std::string search;     // the name asked for, after the unique prefix
  bool case_sensitive;
  bool expected;
};

class TerminateByGivenName : public HelperCopies, public ::testing::WithParamInterface<NameCase> {};

TEST_P(TerminateByGivenName, EndsOnlyTheLowestProcessIdWithAMatchingFileName) {
  const NameCase& c = GetParam();
  const fs::path program = copy_named(unique(c.file_stem));
  ChildProcess* first = &start_waiting(program);
  ChildProcess* second = &start_waiting(program);
  if (second->pid() < first->pid()) std::swap(first, second);

  const std::string search = c.search.empty() ? std::string() : unique(c.search);
  EXPECT_EQ(shell::terminate_process_by_name(search, true, c.case_sensitive), c.expected) << c.behaviour;

  if (c.expected) {
    const auto ending = first->wait_for_end();
    ASSERT_TRUE(ending.has_value()) << c.behaviour << ": the first copy is still running";
    EXPECT_EQ(ending->signal, SIGKILL) << c.behaviour;
  } else {
    EXPECT_TRUE(first->still_running()) << c.behaviour;
  }
  EXPECT_TRUE(second->still_running()) << c.behaviour << ": only the first match may end";
}

// GBK bytes: 81 41 is a character whose second byte is the code of "A"; CB AF C3 DF is "睡眠".
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminateByGivenName,
    ::testing::Values(
        NameCase{"exact name", "Helper-Mixed-Case-Name", "Helper-Mixed-Case-Name", true, true},
        NameCase{"other letter case, case ignored", "Helper-Mixed-Case-Name", "hELPER-mIXED-cASE-nAME", false, true},
        NameCase{"other letter case, case compared", "Helper-Mixed-Case-Name", "helper-mixed-case-name", true, false},
        NameCase{"a prefix is no match", "Helper-Mixed-Case-Name", "Helper-Mixed-Case-Nam", false, false},
        NameCase{"a longer name is no match", "Helper", "Helper.exe", false, false},
        NameCase{"a name matching no process", "Helper", "Nobody-Runs-This", false, false},
        NameCase{"an empty name matches nothing", "Helper", "", false, false},
        NameCase{"double-byte name, ASCII case ignored", "\xCB\xAF\xC3\xDFHelper", "\xCB\xAF\xC3\xDFhelper", false, true},
        NameCase{"second byte of a double-byte character is not lowered", "\x81\x41x", "\x81\x61x", false, false},
        NameCase{"double-byte character with an A-like second byte", "\x81\x41x", "\x81\x41X", false, true}));

TEST_F(HelperCopies, OwnNameAndFolderComeFromTheRunningProgramEvenAfterItsFileWasReplaced) {
  const std::string name = unique("Describe-Helper-Long-Name");
  const fs::path program = copy_named(name);
  for (const bool replace_file : {false, true}) {
    ChildProcess& child = start(program, {"describe", marker_.string()});
    if (replace_file) {
      // As the updater does: the running program's file is deleted and a new one put there.
      fs::remove(program);
      copy_named(name);
    }
    child.write_line("go");
    EXPECT_EQ(child.read_line(), name) << "replaced: " << replace_file;
    EXPECT_EQ(child.read_line(), fs::canonical(folder_).string()) << "replaced: " << replace_file;
  }
}

}  // namespace
