// The update swap for real: a stand-in for the running client starts the batch script
// through the real write_swap_script, the script ends it by its id, puts the download in
// its place, starts the new program and removes the backup and itself. Folders and program
// names hold spaces, Chinese characters and the characters the command interpreter treats
// specially.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "support/temp_folder.h"
#include "test_files.h"
#include "updater/swap_script.h"

namespace fs = std::filesystem;
using testsupport::read_all;

namespace {

const fs::path kOldProgram = STAND_IN_OLD;
const fs::path kNewProgram = STAND_IN_NEW;

struct Place {
  const wchar_t* folder;
  const wchar_t* program;
};

const Place kPlaces[] = {
    {L"改写 工具", L"改写助手.exe"},
    {L"Tools (portable) 改写", L"rewrite 100%.exe"},
    {L"a&b^c 100% 改写", L"x&y^(1) %PATH%.exe"},
};

// Starts `program` with `argument` in its own folder; the process handle, or null.
HANDLE start(const fs::path& program, const std::wstring& argument) {
  std::wstring command = L"\"" + program.wstring() + L"\" " + argument;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      program.parent_path().c_str(), &startup, &process)) {
    return nullptr;
  }
  CloseHandle(process.hThread);
  return process.hProcess;
}

bool wait_for(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

bool contains(const fs::path& file, const std::string& text) {
  return fs::exists(file) && read_all(file).find(text) != std::string::npos;
}

class BatchSwap : public ::testing::TestWithParam<Place> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    folder_ = temp_.path() / GetParam().folder;
    fs::create_directories(folder_);
    program_ = folder_ / GetParam().program;
    fs::copy_file(kOldProgram, program_);
  }

  // The script is gone once it has run to its end.
  bool script_finished() const { return !fs::exists(folder_ / updater::kBatchScriptName); }
  fs::path marker() const { return folder_ / "marker.txt"; }

  testsupport::TempFolder temp_{"rewrite-swap"};
  fs::path folder_;
  fs::path program_;
};

TEST_P(BatchSwap, TheNewProgramTakesThePlaceOfTheOldOneAndStartsAndNothingIsLeft) {
  fs::copy_file(kNewProgram, folder_ / updater::kDownloadFileName);
  // Another process running a program of the same file name, elsewhere.
  const fs::path other_folder = temp_.path() / L"其他 other";
  fs::create_directories(other_folder);
  fs::copy_file(kOldProgram, other_folder / GetParam().program);
  const HANDLE other = start(other_folder / GetParam().program, L"wait");
  ASSERT_NE(other, nullptr);

  const HANDLE client = start(program_, L"update");
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(WaitForSingleObject(client, 30000), WAIT_OBJECT_0) << "the script did not end the client";
  CloseHandle(client);
  ASSERT_TRUE(wait_for([&] { return contains(marker(), "new plain"); }, std::chrono::seconds(30)))
      << read_all(marker());
  ASSERT_TRUE(wait_for([&] { return script_finished(); }, std::chrono::seconds(30)));

  EXPECT_TRUE(contains(marker(), "old update\nold script-started\n")) << read_all(marker());
  EXPECT_FALSE(contains(marker(), "not-ended"));
  EXPECT_EQ(read_all(program_), read_all(kNewProgram));
  EXPECT_FALSE(fs::exists(folder_ / updater::kDownloadFileName));
  EXPECT_FALSE(fs::exists(fs::path(program_.wstring() + L".bak")));

  // The script ended the client by its id, not every process of that name.
  EXPECT_EQ(WaitForSingleObject(other, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  TerminateProcess(other, 0);
  WaitForSingleObject(other, 5000);
  CloseHandle(other);
}

TEST_P(BatchSwap, WithoutADownloadTheOldProgramStaysAndRunsAgain) {
  const HANDLE client = start(program_, L"update");
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(WaitForSingleObject(client, 30000), WAIT_OBJECT_0);
  CloseHandle(client);
  ASSERT_TRUE(wait_for([&] { return contains(marker(), "old plain"); }, std::chrono::seconds(30)))
      << read_all(marker());
  ASSERT_TRUE(wait_for([&] { return script_finished(); }, std::chrono::seconds(30)));
  EXPECT_EQ(read_all(program_), read_all(kOldProgram));
  EXPECT_FALSE(fs::exists(fs::path(program_.wstring() + L".bak")));
}

INSTANTIATE_TEST_SUITE_P(Places, BatchSwap, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<Place>& place) {
                           return "place" + std::to_string(place.index);
                         });

}  // namespace
