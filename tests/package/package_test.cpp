// The Debian package made from this build: what it installs, what it depends on, and its
// program, unpacked into a temporary root, opening the sign-in window on the offscreen platform
// against the reference service while keeping its settings in the user's folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "reference_service.h"
#include "support/temp_folder.h"
#include "test_files.h"
#include "updater/current_version.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct CommandResult {
  int status = -1;
  std::string output;  // standard output and standard error together
};

CommandResult run(const std::string& command) {
  CommandResult result;
  if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
    result.status = ::pclose(pipe);
  }
  return result;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Width and height from a PNG's header chunk; {0, 0} when the file is no PNG.
std::pair<unsigned, unsigned> png_size(const fs::path& file) {
  const std::string bytes = testsupport::read_all(file);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
  auto big_endian = [&](size_t at) {
    unsigned value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return {big_endian(16), big_endian(20)};
}

// Waits up to `seconds` for `done` to hold; the bound only keeps a broken run from hanging.
template <typename Done>
bool wait_until(Done done, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

// The package, made once for all tests and unpacked into `root`.
class DebianPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new testsupport::TempFolder("package-test");
    const fs::path out = work_->path() / "out";
    const CommandResult made =
        run(std::string(CPACK_COMMAND) + " -G DEB --config " + CPACK_CONFIG + " -B " + quoted(out));
    cpack_log_ = made.output;
    if (made.status != 0) return;
    for (const auto& entry : fs::directory_iterator(out)) {
      if (entry.path().extension() == ".deb") deb_ = entry.path();
    }
    if (deb_.empty()) return;
    const CommandResult unpacked = run("dpkg -x " + quoted(deb_) + " " + quoted(root()));
    if (unpacked.status != 0) cpack_log_ += unpacked.output;
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(deb_.empty()) << "cpack made no package:\n" << cpack_log_;
    ASSERT_TRUE(fs::exists(program())) << cpack_log_;
  }

  static fs::path root() { return work_->path() / "root"; }
  static fs::path program() { return root() / "usr/bin/rewrite-client"; }
  static std::string field(const std::string& name) {
    std::string value = run("dpkg-deb -f " + quoted(deb_) + " " + name).output;
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  static testsupport::TempFolder* work_;
  static fs::path deb_;
  static std::string cpack_log_;
};

testsupport::TempFolder* DebianPackage::work_ = nullptr;
fs::path DebianPackage::deb_;
std::string DebianPackage::cpack_log_;

TEST_F(DebianPackage, InstallsTheProgramItsMenuEntryIconsAndDocumentsAndNothingElse) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root())) {
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root()).string());
  }
  const std::set<std::string> expected = {
      "usr/bin/rewrite-client",
      "usr/share/applications/rewrite-client.desktop",
      "usr/share/icons/hicolor/256x256/apps/rewrite-client.png",
      "usr/share/icons/hicolor/512x512/apps/rewrite-client.png",
      "usr/share/icons/hicolor/scalable/apps/rewrite-client.svg",
      "usr/share/doc/rewrite-client/changelog.gz",
      "usr/share/doc/rewrite-client/copyright",
      "usr/share/man/man1/rewrite-client.1.gz",
  };
  EXPECT_EQ(files, expected);
  EXPECT_EQ(::access(program().c_str(), X_OK), 0);

  // Each icon is as large as the folder it sits in says.
  EXPECT_EQ(png_size(root() / "usr/share/icons/hicolor/256x256/apps/rewrite-client.png"), std::make_pair(256u, 256u));
  EXPECT_EQ(png_size(root() / "usr/share/icons/hicolor/512x512/apps/rewrite-client.png"), std::make_pair(512u, 512u));

  const fs::path desktop = root() / "usr/share/applications/rewrite-client.desktop";
  const std::string entry = testsupport::read_all(desktop);
  for (const char* line : {"\nName=AI智能改写\n", "\nExec=rewrite-client\n", "\nIcon=rewrite-client\n", "\nType=Application\n"}) {
    EXPECT_NE(entry.find(line), std::string::npos) << line;
  }
  const CommandResult validated = run("desktop-file-validate " + quoted(desktop));
  EXPECT_EQ(validated.status, 0) << validated.output;
}

TEST_F(DebianPackage, CarriesTheProgramsVersionAndDependsOnWhatTheProgramLinks) {
  EXPECT_EQ(field("Package"), "rewrite-client");
  EXPECT_EQ(field("Version"), updater::current_version());
  const std::string depends = field("Depends");
  // Read off the shared libraries by dpkg-shlibdeps, and the font and certificates added by hand.
  for (const char* package : {"libqt6widgets6", "libqt6gui6", "libcurl4", "libqt6keychain1", "libpcre2-8-0",
                              "libsqlite3-0", "libc6", "fonts-wqy-microhei", "ca-certificates"}) {
    EXPECT_NE(depends.find(package), std::string::npos) << package << " missing from: " << depends;
  }
  // Stripped: the debug information stays in the build tree.
  EXPECT_EQ(run("readelf -S " + quoted(program()) + " | grep -c debug_info").output, "0\n");
}

// libcurl and the TLS library under it are loaded when the network is first used, not with
// the program: the first window does not wait for them. The package still depends on libcurl.
TEST_F(DebianPackage, ProgramLoadsTheNetworkLibraryOnFirstUseNotAtStart) {
  const std::string dynamic = run("readelf -d " + quoted(program())).output;
  ASSERT_NE(dynamic.find("libQt6Widgets.so"), std::string::npos) << dynamic;  // the listing is read
  EXPECT_EQ(dynamic.find("libcurl.so"), std::string::npos) << dynamic;
  EXPECT_EQ(dynamic.find("libssl.so"), std::string::npos) << dynamic;
  EXPECT_NE(field("Depends").find("libcurl4 (>= 7.85)"), std::string::npos) << field("Depends");
}

// Debian's own checker finds nothing to say beyond notes: no error, no warning.
TEST_F(DebianPackage, PassesLintianWithoutErrorsOrWarnings) {
  const CommandResult checked = run("lintian --fail-on error,warning --tag-display-limit 0 " + quoted(deb_));
  EXPECT_EQ(checked.status, 0) << checked.output;
  EXPECT_EQ(checked.output.find("\nE: "), std::string::npos) << checked.output;
  EXPECT_EQ(checked.output.find("\nW: "), std::string::npos) << checked.output;
}

// The program is built hardened, as Debian builds its own: relocations bound at start and
// then made read-only.
TEST_F(DebianPackage, ProgramIsBuiltWithDebiansHardeningFlags) {
  const std::string dynamic = run("readelf -d " + quoted(program())).output;
  EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos) << dynamic;
  EXPECT_NE(run("readelf -l " + quoted(program())).output.find("GNU_RELRO"), std::string::npos);
}

// The command line answers without a window or a display: help and version print and end
// with 0, anything the program does not know prints the usage and ends with 2.
TEST_F(DebianPackage, CommandLineAnswersWithoutOpeningAWindow) {
  const std::string headless = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 30 " + quoted(program());
  const struct {
    const char* arguments;
    int exit_code;
    const char* printed;
  } cases[] = {
      {"--help", 0, "--new-instance"},
      {"-h", 0, "用法：rewrite-client [选项]"},
      {"--version", 0, "AI智能改写 "},
      {"--frobnicate", 2, "不认识的选项：frobnicate"},
      {"an-article.txt", 2, "用法：rewrite-client [选项]"},
  };
  for (const auto& c : cases) {
    const CommandResult answered = run(headless + " " + c.arguments);
    EXPECT_TRUE(WIFEXITED(answered.status)) << c.arguments;
    EXPECT_EQ(WEXITSTATUS(answered.status), c.exit_code) << c.arguments << ": " << answered.output;
    EXPECT_NE(answered.output.find(c.printed), std::string::npos) << c.arguments << ": " << answered.output;
  }
  EXPECT_NE(run(headless + " --version").output.find(updater::current_version()), std::string::npos);
}

// Started from the unpacked root, whose folders this test can write (as root can write
// /usr/bin), the program still reads and writes Config.ini only in the user's folder, and
// leaves a settings file lying beside it alone.
TEST_F(DebianPackage, InstalledProgramOpensTheSignInWindowWithSettingsInTheUsersFolder) {
  testsupport::ReferenceService service(testsupport::ReferenceService::fixed_ports());
  testsupport::write_file(root() / "usr/bin/Config.ini", "[User]\nusername=beside\n",
                          fs::perms::owner_read | fs::perms::owner_write);
  const fs::path config_home = work_->path() / "config";
  const fs::path data_home = work_->path() / "data";
  const fs::path runtime = work_->path() / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const fs::path errors = work_->path() / "program-errors.txt";

  const std::vector<std::string> own_env = {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + config_home.string(),
                                            "XDG_DATA_HOME=" + data_home.string(), "XDG_RUNTIME_DIR=" + runtime.string()};
  std::vector<std::string> env_text = own_env;
  // The C library reads the first of two entries of one name: the test's own come first.
  for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
  env_text.push_back("REWRITE_REPORT_FIRST_SHOW=1");
  std::vector<char*> env;
  for (std::string& item : env_text) env.push_back(item.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string binary = program().string();
  char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, env.data()), 0);
  posix_spawn_file_actions_destroy(&actions);

  int status = 0;
  bool ended = false;
  const bool shown = wait_until([&] {
    if (!ended && ::waitpid(pid, &status, WNOHANG) == pid) ended = true;
    return ended || (testsupport::read_all(errors).find("sign-in window first shown") != std::string::npos &&
                     fs::exists(config_home / "rewrite-client"));
  }, 60);
  const std::string printed = testsupport::read_all(errors);
  // A second start of the same program asks the running copy to come to the front and ends.
  std::string second_start = "env";
  for (const std::string& item : own_env) second_start += " '" + item + "'";
  const CommandResult second = run(second_start + " timeout 30 " + quoted(program()));
  const bool first_still_runs = !ended && ::waitpid(pid, &status, WNOHANG) == 0;
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  ASSERT_FALSE(ended) << "the program ended (status " << status << "):\n" << printed;
  ASSERT_TRUE(shown) << "no sign-in window, or no settings folder in the user's folder:\n" << printed;
  EXPECT_EQ(second.status, 0) << second.output;
  EXPECT_TRUE(first_still_runs);
  // Both starts are in the log in the user's data folder, the second one's ending too.
  const std::string log = testsupport::read_all(data_home / "rewrite-client/rewrite-client.log");
  EXPECT_NE(log.find("[start] rewrite-client " + std::string(updater::current_version()) + " (package)"), std::string::npos) << log;
  EXPECT_NE(log.find("another copy runs: asked it to come to the front"), std::string::npos) << log;
  EXPECT_NE(log.find("[service] GET /zb_users/plugin/tavro_us/function/yanzhengcode.php status 200"), std::string::npos) << log;

  // The user's folder is the one, and the file beside the program was neither used nor copied.
  EXPECT_FALSE(fs::exists(config_home / "rewrite-client/Config.ini"));
  EXPECT_EQ(testsupport::read_all(root() / "usr/bin/Config.ini"), "[User]\nusername=beside\n");
  fs::remove(root() / "usr/bin/Config.ini");
}

}  // namespace
