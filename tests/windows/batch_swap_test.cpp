// The update swap for real: a stand-in for the running client starts the batch script
// through the real write_swap_script, the script ends it by its id, puts the download in
// its place, starts the new program and removes the backup and itself. Folders and program
// names hold spaces, Chinese and Korean characters, the characters the command interpreter
// treats specially ("%" and "!" each in its own form of expansion, and both together), and
// folders up to the longest that every path of the swap allows. A place the script cannot
// carry is refused: nothing is started and the program stays as it is.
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
#include "updater/swap_names.h"
#include "updater/swap_script.h"

namespace fs = std::filesystem;
using testsupport::read_all;

namespace {

const fs::path kOldProgram = STAND_IN_OLD;
const fs::path kNewProgram = STAND_IN_NEW;

// A folder in the test's own folder; with `full_length`, its name is drawn out with "x" until
// the whole folder path has that many UTF-16 units.
struct Place {
  const wchar_t* folder;
  const wchar_t* program;
  std::size_t full_length = 0;
};

// 259 units is the longest path the swap may touch: a folder, "\" and "update.exe.tmp" (14),
// or the program's ".bak" copy when that is longer ("0123456789ab.exe.bak", 20).
constexpr std::size_t kLongestFolderForShortNames = 259 - 1 - 14;
constexpr std::size_t kLongestFolderForLongName = 259 - 1 - 20;

const Place kPlaces[] = {
    {L"改写 工具", L"改写助手.exe"},
    {L"Tools (portable) 改写", L"rewrite 100%.exe"},
    {L"a&b^c 100% 改写", L"x&y^(1) %PATH%.exe"},
    {L"改写 工具", L"hi!.exe"},
    {L"Tools", L"!REWRITE_SWAP_PROGRAM!.exe"},
    {L"a&b^c 100%!改写", L"50%!x&y^(1) %PATH%.exe"},
    {L"한국어 폴더", L"改写助手.exe"},
    {L"Tools", L"한국어 프로그램.exe"},
    {L"한국어 폴더!", L"한국어!.exe"},
    {L"長い", L"app.exe", kLongestFolderForShortNames},
    {L"長い", L"0123456789ab.exe", kLongestFolderForLongName},
};

// Places no form of the script can carry, or too long for it.
const Place kRefusedPlaces[] = {
    {L"Tools", L"한국어%!.exe"},
    {L"Tools", L"x%Ay!.exe"},
    {L"長い", L"app.exe", kLongestFolderForShortNames + 1},
    {L"長い", L"0123456789ab.exe", kLongestFolderForLongName + 1},
};

fs::path folder_for(const fs::path& parent, const Place& place) {
  std::wstring name = place.folder;
  const std::size_t bare = (parent / name).native().size();
  if (place.full_length > bare) name.append(place.full_length - bare, L'x');
  return parent / name;
}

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
    folder_ = folder_for(temp_.path(), GetParam());
    if (GetParam().full_length != 0) {
      ASSERT_EQ(folder_.native().size(), GetParam().full_length);
    }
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
  ASSERT_TRUE(updater::swap_possible({folder_, GetParam().program}));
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

std::string place_number(const ::testing::TestParamInfo<Place>& place) {
  return "place" + std::to_string(place.index);
}

INSTANTIATE_TEST_SUITE_P(Places, BatchSwap, ::testing::ValuesIn(kPlaces), place_number);

using RefusedSwap = BatchSwap;

// Known before anything is downloaded; should the client get this far, it starts nothing.
TEST_P(RefusedSwap, IsKnownBeforeTheDownloadAndStartsNothing) {
  EXPECT_FALSE(updater::swap_possible({folder_, GetParam().program}));
  fs::copy_file(kNewProgram, folder_ / updater::kDownloadFileName);
  const HANDLE client = start(program_, L"update");
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(WaitForSingleObject(client, 30000), WAIT_OBJECT_0);
  DWORD exit_code = 0;
  GetExitCodeProcess(client, &exit_code);
  CloseHandle(client);
  EXPECT_EQ(exit_code, 1u);
  EXPECT_EQ(read_all(marker()), "old update\nold script-failed\n");
  EXPECT_FALSE(fs::exists(folder_ / updater::kBatchScriptName));
  EXPECT_EQ(read_all(program_), read_all(kOldProgram));
}

INSTANTIATE_TEST_SUITE_P(Places, RefusedSwap, ::testing::ValuesIn(kRefusedPlaces), place_number);

}  // namespace
