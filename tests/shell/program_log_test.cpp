// The program's log on real files: what a line holds, lines from many threads kept whole,
// rotation at its size with two older files, a log that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/program_log.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The file is read in binary so the CR bytes stay; lines_of removes them.
std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // Windows ends its lines with CR LF
    lines.push_back(line);
  }
  return lines;
}

// The log has no handle: open, write and close are free functions over one shared log. TearDown
// closes it, so each test starts with no log open.
class ProgramLog : public ::testing::Test {
 protected:
  void TearDown() override { shell::close_program_log(); }
  testsupport::TempFolder folder_{"program-log"};
};

// The "data" folder does not exist yet, so opening must create it. After the close, the path is
// empty and a further line is dropped, which is why exactly two lines are expected.
TEST_F(ProgramLog, LinesCarryTimeLevelAreaAndTextInItsOwnFolder) {
  const fs::path file = folder_.path() / "data" / "rewrite-client.log";
  ASSERT_TRUE(shell::open_program_log(file.string()));
  EXPECT_EQ(shell::program_log_path(), file.string());
  shell::log_info("service", "POST /login status 200 in 41 ms");
  shell::log_warning("store", "drafts.sqlite moved aside");
  shell::close_program_log();
  EXPECT_TRUE(shell::program_log_path().empty());
  shell::log_info("service", "after closing: goes nowhere");

  const auto lines = lines_of(read_all(file));
  ASSERT_EQ(lines.size(), 2u) << read_all(file);
  EXPECT_NE(lines[0].find(" info "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("[service] POST /login status 200 in 41 ms"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(" warning "), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("[store] drafts.sqlite moved aside"), std::string::npos) << lines[1];
  // Starts with the date: "2026-12-13 11:52:07.123 +00:00 ...".
  EXPECT_EQ(lines[0].substr(4, 1), "-");
#ifndef _WIN32
  // Outside Windows, the log file must be readable and writable by its owner only.
  const fs::perms mode = fs::status(file).permissions() & fs::perms::all;
  EXPECT_EQ(mode, fs::perms::owner_read | fs::perms::owner_write);
#endif
}

// 8 threads × 200 lines must give 1600 lines. Each must contain its area marker and end with "
// end", so two writes mixed into one line break the count or an ending.
TEST_F(ProgramLog, LinesFromManyThreadsStayWhole) {
  const fs::path file = folder_.path() / "rewrite-client.log";
  ASSERT_TRUE(shell::open_program_log(file.string()));
  constexpr int kThreads = 8, kLines = 200;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) shell::log_info("service", "thread " + std::to_string(t) + " line " + std::to_string(i) + " end");
    });
  }
  for (auto& writer : writers) writer.join();
  shell::close_program_log();
  const auto lines = lines_of(read_all(file));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  for (const auto& line : lines) {
    EXPECT_NE(line.find("[service] thread "), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 4), " end") << line;
  }
}

// 1000-byte lines are written until over four times the rotation size. Only three files may
// remain, each no larger than the rotation size, so older lines are dropped instead of piling up.
TEST_F(ProgramLog, RotatesAtItsSizeKeepingTwoOlderFiles) {
  const fs::path file = folder_.path() / "rewrite-client.log";
  ASSERT_TRUE(shell::open_program_log(file.string()));
  const std::string text(1000, 'x');
  // Over four times the rotation size: the oldest lines must be gone, never a fourth file.
  for (std::size_t written = 0; written < 4 * shell::kProgramLogRotateBytes + 10000; written += text.size()) {
    shell::log_info("service", text);
  }
  shell::close_program_log();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_.path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // After sorting, ".1.log" and ".2.log" come before ".log", because "1" and "2" sort before "l".
  EXPECT_EQ(names, (std::vector<std::string>{"rewrite-client.1.log", "rewrite-client.2.log", "rewrite-client.log"}));
  for (const auto& name : names) EXPECT_LE(fs::file_size(folder_.path() / name), shell::kProgramLogRotateBytes) << name;
}

// A folder in place of the file makes the open fail. The path stays empty, a later line must be
// dropped without harm, and an empty path is refused too.
TEST_F(ProgramLog, ALogThatCannotBeWrittenLeavesTheProgramGoing) {
  // A folder stands where the file should be.
  const fs::path file = folder_.path() / "rewrite-client.log";
  fs::create_directories(file);
  EXPECT_FALSE(shell::open_program_log(file.string()));
  EXPECT_TRUE(shell::program_log_path().empty());
  shell::log_warning("service", "nowhere to go");
  EXPECT_FALSE(shell::open_program_log(""));
}

}  // namespace
