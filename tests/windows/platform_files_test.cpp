// The Windows side of the platform pairs, in folders whose names hold Chinese characters and
// spaces: names reach the wide calls intact, files are replaced whole, the settings file
// reads back, the user's folders and the program's own path come from the system, and the
// process list finds and ends processes.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "account/config_file.h"
#include "account/profile_file.h"
#include "shell/atomic_file.h"
#include "shell/file_names.h"
#include "shell/file_system.h"
#include "shell/process_age.h"
#include "shell/process_list.h"
#include "shell/program_end.h"
#include "shell/user_file_save.h"
#include "shell/user_folders.h"
#include "shell/windows_text.h"
#include "support/temp_folder.h"
#include "test_files.h"

namespace fs = std::filesystem;
using shell::windows::gbk;
using testsupport::read_all;

namespace {

// Each test gets a fresh temporary folder holding a subfolder whose name mixes Chinese characters,
// spaces and parentheses. The folder is known both by its wide path and by its GBK name, so a
// check can compare what the program's narrow-text calls do with what the wide file system sees.
class ChineseFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    // The wide path is built and created with the standard library, so the folder exists before
    // any code under test touches it.
    wide_ = temp_.path() / L"改写 工具 (测试)";
    fs::create_directories(wide_);
    // The GBK form is derived from the same wide text, so both members name one folder.
    folder_ = gbk(wide_.wstring());
  }
  testsupport::TempFolder temp_{"rewrite-files"};
  fs::path wide_;
  std::string folder_;  // the same folder as the program names it: GBK text
};

TEST_F(ChineseFolder, NamesInGbkReachTheFileSystemAsTheSameFolder) {
  EXPECT_EQ(shell::native_path(folder_), wide_);
  EXPECT_EQ(shell::name_of(wide_), folder_);
  EXPECT_TRUE(shell::files::exists(folder_));
  EXPECT_TRUE(shell::files::folder_writable(folder_));
  // folder_writable is expected to try a write without leaving its trial file behind, so the
  // folder must still be empty afterwards.
  EXPECT_EQ(std::distance(fs::directory_iterator(wide_), {}), 0) << "the write test left a file";

  // Two levels are joined onto the GBK name and created in one call, so make_folders must also
  // create the missing parent.
  const std::string nested = shell::in_folder(shell::in_folder(folder_, gbk(L"设置")), gbk(L"内层"));
  EXPECT_TRUE(shell::files::make_folders(nested));
  EXPECT_TRUE(fs::is_directory(wide_ / L"设置" / L"内层"));
  // read_plain_file must give no value for a folder, rather than empty contents.
  EXPECT_FALSE(shell::files::read_plain_file(nested, 100).has_value()) << "a folder is not a plain file";
}

TEST_F(ChineseFolder, AFileIsReplacedWholeAndNoTemporaryFileStays) {
  const std::string file = shell::in_folder(folder_, gbk(L"配置.ini"));
  ASSERT_TRUE(shell::replace_file_atomically(file, "first"));
  // The second content is 12 bytes with a NUL after "second" (6 + 1 + 5), so the replacement must
  // carry every byte and not stop at the NUL.
  ASSERT_TRUE(shell::replace_file_atomically(file, std::string("second\0bytes", 12)));
  EXPECT_EQ(read_all(wide_ / L"配置.ini"), std::string("second\0bytes", 12));
  EXPECT_EQ(shell::files::read_plain_file(file, 100), std::string("second\0bytes", 12));
  // With a limit of 5 bytes, the 12-byte file is refused entirely instead of being cut short.
  EXPECT_FALSE(shell::files::read_plain_file(file, 5).has_value()) << "larger than the limit";
  // Exactly one entry remains after two replacements, so whatever the replacement wrote along the
  // way is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(wide_), {}), 1);
  // A folder that does not exist: refused, nothing made.
  EXPECT_FALSE(shell::replace_file_atomically(shell::in_folder(folder_, gbk(L"无此文件夹\\x.ini")), "x"));
}

TEST_F(ChineseFolder, AUserFileIsSavedWholeAndARefusalSaysWhy) {
  const fs::path file = wide_ / L"改写结果.txt";
  ASSERT_EQ(shell::save_user_file(file, "first").outcome, shell::SaveOutcome::Saved);
  const shell::SaveResult again = shell::save_user_file(file, "second");
  ASSERT_EQ(again.outcome, shell::SaveOutcome::Saved);
  EXPECT_EQ(read_all(file), "second");

  const fs::path read_only = wide_ / L"只读.txt";
  ASSERT_EQ(shell::save_user_file(read_only, "keep").outcome, shell::SaveOutcome::Saved);
  ASSERT_TRUE(SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_READONLY));
  // Once the file is marked read-only, saving over it must report NotPermitted and leave the old
  // text in place.
  EXPECT_EQ(shell::save_user_file(read_only, "overwritten").outcome, shell::SaveOutcome::NotPermitted);
  EXPECT_EQ(read_all(read_only), "keep");
  // The attribute is cleared again, so the file can be deleted together with the temporary folder.
  SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_NORMAL);

  // 246 Chinese characters plus ".txt" make 250 wide characters, and that name must save. 256
  // plain letters must be refused as NameTooLong. The 250-character name would be 496 bytes in
  // GBK, so the length is not judged by GBK bytes.
  EXPECT_EQ(shell::save_user_file(wide_ / (std::wstring(246, L'长') + L".txt"), "x").outcome,
            shell::SaveOutcome::Saved);
  EXPECT_EQ(shell::save_user_file(wide_ / std::wstring(256, L'n'), "x").outcome, shell::SaveOutcome::NameTooLong);
  EXPECT_EQ(shell::save_user_file(wide_ / L"无此文件夹" / L"x.txt", "x").outcome, shell::SaveOutcome::NoSuchFolder);
  // The three entries are the rewritten file, the read-only file and the 250-character one.
  // Neither refused save may add an entry.
  EXPECT_EQ(std::distance(fs::directory_iterator(wide_), {}), 3) << "the saved files and no temporary file";
}

TEST_F(ChineseFolder, TheSettingsFileReadsBackWhatWasWritten) {
  const std::string path = shell::in_folder(folder_, account::config::kFileName);
  // Points the settings module at a file inside the Chinese folder, so every read and write below
  // goes there.
  account::config::override_path_for_testing(path);
  // The values include a percent sign, an ampersand, parentheses, a quote and an equals sign, and
  // each must read back unchanged.
  const std::string user = gbk(L"写手 100% & (测试)");
  ASSERT_TRUE(account::config::write_value(account::config::kUserNameKey, user));
  ASSERT_TRUE(account::config::write_value(account::config::kPasswordKey, "p\"a=ss"));
  EXPECT_EQ(account::config::read_value(account::config::kUserNameKey), user);
  EXPECT_EQ(account::config::read_value(account::config::kPasswordKey), "p\"a=ss");
  // The file on disk must be named Config.ini, which is the name kFileName is expected to hold.
  EXPECT_TRUE(fs::exists(wide_ / L"Config.ini"));
  account::config::override_path_for_testing("");
}

// The settings folder must be the roaming APPDATA folder plus \rewrite-client. The data folder
// must be a different folder with the same ending.
TEST(UserFolders, SettingsRoamAndDataStaysOnThisMachine) {
  const std::string config = shell::user_config_folder();
  const std::string data = shell::user_data_folder();
  ASSERT_FALSE(config.empty());
  ASSERT_FALSE(data.empty());
  EXPECT_NE(config, data);
  for (const std::string& folder : {config, data}) {
    // The ending is compared by taking the last 15 characters, the length of \rewrite-client.
    EXPECT_EQ(folder.substr(folder.size() - std::string("\\rewrite-client").size()), "\\rewrite-client");
  }
  wchar_t roaming[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"APPDATA", roaming, MAX_PATH), 0u);
  EXPECT_EQ(config, gbk(roaming) + "\\rewrite-client");
}

TEST(ThisProcess, KnowsItsOwnFileAndAge) {
  wchar_t own[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, own, MAX_PATH), 0u);
  // Each name is checked against GetModuleFileNameW converted to GBK: the full path, then its file
  // name, then its folder.
  EXPECT_EQ(shell::process_list::own_executable_path(), gbk(own));
  EXPECT_EQ(shell::own_executable_name(), gbk(fs::path(own).filename().wstring()));
  EXPECT_EQ(shell::program_folder(), gbk(fs::path(own).parent_path().wstring()));
  const double age = shell::process_age_ms();
  EXPECT_GT(age, 0.0);
  // The process must be older than zero and younger than ten minutes (600000 ms).
  EXPECT_LT(age, 10 * 60 * 1000.0);
}

// Runs the stand-in with `argument` in a folder of its own and returns its exit code and notes.
std::pair<DWORD, std::string> run_stand_in(const std::wstring& argument) {
  testsupport::TempFolder temp("rewrite-end");
  const fs::path program = temp.path() / L"结束 测试.exe";
  fs::copy_file(STAND_IN_OLD, program);
  // The program path is quoted because of the space. The command line goes through data() because
  // CreateProcessW needs a writable buffer.
  std::wstring command = L"\"" + program.wstring() + L"\" " + argument;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &child)) {
    // An all-ones exit code and empty notes mark a child that never started.
    return {~0u, ""};
  }
  CloseHandle(child.hThread);
  // Waits at most 30 seconds. A child still running then has the exit code STILL_ACTIVE, which
  // matches neither expected pair.
  WaitForSingleObject(child.hProcess, 30000);
  DWORD code = ~0u;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hProcess);
  return {code, read_all(temp.path() / "marker.txt")};
}

TEST(ProgramEnd, TheOrderlyEndRunsTheCleanUpAndTheForcedExitDoesNot) {
  EXPECT_EQ(run_stand_in(L"end"), std::make_pair(DWORD{0}, std::string("old end\nold cleanup\n")));
  EXPECT_EQ(run_stand_in(L"force"), std::make_pair(DWORD{0}, std::string("old force\n")));
}

TEST(ProcessList, FindsAProcessByFileNameAndEndsItByItsId) {
  // A copy of a harmless program under a name nothing else uses, in a Chinese folder.
  testsupport::TempFolder temp("rewrite-processes");
  const fs::path folder = temp.path() / L"进程 测试";
  fs::create_directories(folder);
  // This test's own process id goes into the file name, so no other running program should match
  // the name the search looks for.
  const std::wstring name = L"等待程序" + std::to_wstring(GetCurrentProcessId()) + L".exe";
  fs::copy_file(STAND_IN_OLD, folder / name);
  std::wstring command = L"\"" + (folder / name).wstring() + L"\" wait";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessW((folder / name).c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             folder.c_str(), &startup, &child));
  CloseHandle(child.hThread);

  const std::string wanted = gbk(name);
  // find_first is given each process's file name in GBK and must return the child's id. A name no
  // process has yields 0.
  const auto found = shell::process_list::find_first([&](const std::string& file) { return file == wanted; });
  EXPECT_EQ(found, child.dwProcessId);
  EXPECT_EQ(shell::process_list::find_first([](const std::string& file) { return file == "no such program.exe"; }),
            0u);
  EXPECT_TRUE(shell::terminate_process_by_name(wanted, true, false));
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(child.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(child.hProcess);
  // Process id 0 is refused.
  EXPECT_FALSE(shell::process_list::terminate(0));
}

}  // namespace
