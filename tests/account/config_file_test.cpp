// The settings file: scrambled and escaped values, where the file is found and written.
#include "account/config_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "account/profile_file.h"
#include "shell/code_pages.h"
#include "shell/install_kind.h"
#include "shell/program_end.h"
#include "support/temp_folder.h"

namespace {

namespace config = account::config;

class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override { config::override_path_for_testing(dir.file("Config.ini")); }
  void TearDown() override { config::override_path_for_testing({}); }
  std::string raw(const char* key) { return account::profile::read_string(dir.file("Config.ini"), "User", key); }
  testsupport::TempFolder dir;
};

TEST_F(ConfigFileTest, EveryValueReadsBackExactly) {
  const std::string tricky_bytes[] = {
      "alice",
      text::gbk("张三丰"),
      " leading and trailing blanks ",
      "\"quoted\"",
      "'single'",
      "%starts with the marker",
      "a%b%%c",
      std::string("\xF9\xF9", 2),          // becomes zero bytes once shifted
      std::string("\x03\x06 x\x03", 5),   // become line breaks once shifted
      std::string("\xF9") + "\x19" + "x", // zero, then a blank that is not at an end
      "\t",
      text::gbk("密码 with spaces 和符号 &=+%"),
  };
  for (const std::string& value : tricky_bytes) {
    SCOPED_TRACE(testing::PrintToString(value));
    ASSERT_TRUE(config::write_value(config::kPasswordKey, value));
    EXPECT_EQ(config::read_value(config::kPasswordKey), value);
    // Nothing the reader would trim, cut or split is left in the stored text.
    const std::string stored = raw(config::kPasswordKey);
    EXPECT_EQ(config::decode_value(stored), value);
    EXPECT_EQ(stored.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
  }
}

TEST_F(ConfigFileTest, OrdinaryValuesAreStoredAsPlainScrambledText) {
  ASSERT_TRUE(config::write_value(config::kUserNameKey, "user1"));
  std::string expected = "user1";
  for (char& c : expected) c = static_cast<char>(c + config::kScrambleShift);
  EXPECT_EQ(raw(config::kUserNameKey), expected);  // "|zly8": no marker, no escapes
  EXPECT_NE(raw(config::kUserNameKey), "user1");
}

TEST_F(ConfigFileTest, ForgettingWritesTheKeyEmptyAndMissingReadsEmpty) {
  EXPECT_EQ(config::read_value(config::kUserNameKey), "");
  ASSERT_TRUE(config::write_value(config::kUserNameKey, "bob"));
  ASSERT_TRUE(config::write_value(config::kUserNameKey, ""));
  EXPECT_EQ(config::read_value(config::kUserNameKey), "");
  std::ifstream in(dir.file("Config.ini"));
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(all, "[User]\nusername=\n");
}

TEST_F(ConfigFileTest, HandWrittenValuesThatAreNotEscapedStillDecode) {
  // A truncated or mistyped escape does not throw anything away.
  std::ofstream(dir.file("Config.ini")) << "[User]\nusername=%" << "h%4" << "\n";
  const std::string expected{static_cast<char>('h' - 7), static_cast<char>('%' - 7), static_cast<char>('4' - 7)};
  EXPECT_EQ(config::read_value(config::kUserNameKey), expected);
}

#if !defined(_WIN32)  // the user folder comes from XDG_CONFIG_HOME
// Where the file lives when no test path is set.
class ConfigLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_xdg_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    beside_ = shell::program_folder() + "/Config.ini";
    std::filesystem::remove(beside_);
  }
  void TearDown() override {
    std::filesystem::remove(beside_);
    if (old_xdg_.empty()) ::unsetenv("XDG_CONFIG_HOME"); else ::setenv("XDG_CONFIG_HOME", old_xdg_.c_str(), 1);
  }
  testsupport::TempFolder dir;
  std::string beside_;
  std::string old_xdg_;
};

#endif

TEST(ConfigPlace, AnExistingFileIsKeptWhereItCanBeWrittenAndReadFromThere) {
  using config::ConfigPlace;
  const struct {
    bool beside_exists, folder_writable, user_exists;
    ConfigPlace place;
  } cases[] = {
      {true, true, false, ConfigPlace::BesideProgram},
      {true, true, true, ConfigPlace::BesideProgram},
      {true, false, false, ConfigPlace::MoveToUserFolder},
      {true, false, true, ConfigPlace::MoveToUserFolder},
      {false, true, true, ConfigPlace::UserFolder},
      {false, false, true, ConfigPlace::UserFolder},
      {false, true, false, ConfigPlace::BesideProgram},
      {false, false, false, ConfigPlace::UserFolder},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(config::choose_config_place(shell::InstallKind::Portable, c.beside_exists, c.folder_writable,
                                          c.user_exists),
              c.place)
        << c.beside_exists << c.folder_writable << c.user_exists;
    // Installed by the package manager, the program's folder is never used, writable or not.
    EXPECT_EQ(config::choose_config_place(shell::InstallKind::PackageManaged, c.beside_exists, c.folder_writable,
                                          c.user_exists),
              ConfigPlace::UserFolder)
        << c.beside_exists << c.folder_writable << c.user_exists;
  }
}

#if !defined(_WIN32)  // the user folder comes from XDG_CONFIG_HOME
TEST_F(ConfigLocationTest, TheFileThatIsReadIsTheFileThatIsWritten) {
  // Only the user folder has a file: it is read, and forgetting the account takes effect there.
  const std::string user_file = dir.file("rewrite-client/Config.ini");
  std::filesystem::create_directories(dir.path() / "rewrite-client");
  ASSERT_TRUE(account::profile::write_string(user_file, "User", "username", config::encode_value("from-user-folder")));
  EXPECT_EQ(config::path(), user_file);
  EXPECT_EQ(config::read_value(config::kUserNameKey), "from-user-folder");
  ASSERT_TRUE(config::write_value(config::kUserNameKey, ""));
  EXPECT_EQ(config::read_value(config::kUserNameKey), "");
  EXPECT_FALSE(std::filesystem::exists(beside_));

  // A file beside the program, in a folder that can be written, is the one used.
  ASSERT_TRUE(account::profile::write_string(beside_, "User", "username", config::encode_value("beside-program")));
  EXPECT_EQ(config::path(), beside_);
  EXPECT_EQ(config::read_value(config::kUserNameKey), "beside-program");
  ASSERT_TRUE(config::write_value(config::kUserNameKey, "changed"));
  EXPECT_EQ(account::profile::read_string(beside_, "User", "username"), config::encode_value("changed"));
}

TEST_F(ConfigLocationTest, APackageManagedProgramKeepsTheFileInTheUserFolderBesideAWritableProgram) {
  // The test's own folder can be written, as /usr/bin can for root.
  ASSERT_TRUE(account::profile::write_string(beside_, "User", "username", config::encode_value("beside-program")));
  shell::set_install_kind(shell::InstallKind::PackageManaged);
  const std::string used = config::path();
  const std::string name = config::read_value(config::kUserNameKey);
  const bool written = config::write_value(config::kUserNameKey, "packaged");
  shell::set_install_kind(shell::InstallKind::Portable);

  EXPECT_EQ(used, dir.file("rewrite-client/Config.ini"));
  EXPECT_EQ(name, "");  // the file beside the program is not the package's to read
  EXPECT_TRUE(written);
  EXPECT_EQ(account::profile::read_string(used, "User", "username"), config::encode_value("packaged"));
  EXPECT_EQ(account::profile::read_string(beside_, "User", "username"), config::encode_value("beside-program"));
}
#endif

}  // namespace
