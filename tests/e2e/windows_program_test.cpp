// The Windows program under Wine on a virtual X display, driven as a person would: a sign-in,
// a V3 rewrite and the history window; then the self-update of the program, for real, with a
// good update, a bad signature and a download cut half-way.
//
// Run under xvfb-run with WINEPREFIX set (see tests/windows/CMakeLists.txt of the Windows
// build); argument 1 is rewrite-client.exe, argument 2 the same program as version 2.4,
// argument 3 a folder for the screenshots.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "captcha_reader.h"
#include "desktop_driver.h"
#include "http_fetch.h"
#include "reference_service.h"

namespace {

namespace fs = std::filesystem;
using e2e::click;
using e2e::run;
using e2e::wait_for;

std::string program_exe;
std::string next_exe;
std::string screenshots;
std::string installer;

constexpr const char* kSignInSize = "300x469";
constexpr const char* kWorkspaceSize = "999x760";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A program folder with a Chinese name and a space, holding a copy of the program.
fs::path program_folder(const std::string& test) {
  const fs::path folder = fs::path(run("mktemp -d")) / ("改写 工具 " + test);
  fs::create_directories(folder);
  fs::copy_file(program_exe, folder / "rewrite-client.exe");
  return folder;
}

e2e::Program start_under_wine(const fs::path& exe) { return e2e::Program({"wine", exe.string()}, {}); }

std::string wait_for_window_of_size(const std::string& size, int seconds) {
  return wait_for([&] { return e2e::window_of_size(e2e::visible_windows(), size); }, seconds);
}

void save_shot(const std::string& window, const std::string& name) {
  if (!screenshots.empty()) e2e::window_shot(window, screenshots + "/" + name + ".png");
}

// Every Windows process of the prefix ends, so the next test starts from nothing.
void end_every_copy() {
  run("wineserver -k 2>/dev/null");
  wait_for([] { return e2e::visible_windows().empty() ? std::string("none") : std::string(); }, 10);
}

class WindowsProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(program_exe.empty()) << "pass rewrite-client.exe as the first argument";
    ASSERT_FALSE(run("echo $DISPLAY").empty()) << "run under xvfb-run";
    ASSERT_FALSE(run("echo $WINEPREFIX").empty()) << "run with WINEPREFIX set";
    // A Wine server still up from a run without a display would start the program without one.
    end_every_copy();
    run("[ -f \"$WINEPREFIX/system.reg\" ] || wineboot --init >/dev/null 2>&1");
  }
  void TearDown() override { end_every_copy(); }
};

TEST_F(WindowsProgram, SignsInRewritesInV3AndOpensTheHistory) {
  testsupport::ReferenceService service(testsupport::ReferenceService::fixed_ports());
  const fs::path folder = program_folder("sign-in");
  e2e::Program program = start_under_wine(folder / "rewrite-client.exe");

  const std::string sign_in = wait_for_window_of_size(kSignInSize, 60);
  ASSERT_FALSE(sign_in.empty()) << "the sign-in window did not show";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  save_shot(sign_in, "windows-sign-in");

  // The login captcha sits at 174,294 (96 x 32) in the window.
  const QImage shot = e2e::window_shot(sign_in, folder.string() + "/shot.png");
  const std::string code = e2e::read_captcha(shot.copy(174, 294, 96, 32));
  ASSERT_EQ(code.size(), 4u) << "captcha not readable: '" << code << "'";
  e2e::type_into(sign_in, 100, 209, testsupport::kVipUser);
  e2e::type_into(sign_in, 100, 258, testsupport::kVipPassword);
  e2e::type_into(sign_in, 80, 314, code);
  click(sign_in, 215, 378);  // 图形按钮3

  const std::string welcome = wait_for([] { return e2e::window_named("信息："); }, 30);
  ASSERT_FALSE(welcome.empty()) << "no welcome box after the sign-in";
  e2e::press_keys(welcome, "Return");

  const std::string workspace = wait_for_window_of_size(kWorkspaceSize, 30);
  ASSERT_FALSE(workspace.empty()) << "the workspace window did not open";
  const long points_before = service.points(testsupport::kVipUser);

  e2e::type_into(workspace, 400, 200, "Today the park was quiet and the weather was good.");
  click(workspace, 614, 362);  // 组合框1
  e2e::press_keys(workspace, "Down Down Return");
  click(workspace, 789, 362);  // 按钮1
  const std::string charged = wait_for([&] {
    return service.points(testsupport::kVipUser) < points_before ? std::string("charged") : std::string();
  }, 60);
  EXPECT_EQ(charged, "charged") << "the rewrite never reached the service";
  std::this_thread::sleep_for(std::chrono::seconds(2));
  save_shot(workspace, "windows-workspace-v3");

  e2e::press_keys(workspace, "ctrl+h");
  const std::string history = wait_for([] { return e2e::window_named("历史记录"); }, 20);
  ASSERT_FALSE(history.empty()) << "the history window did not open";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  save_shot(history, "windows-history");
  e2e::press_keys(history, "Escape");

  click(workspace, 970, 19);  // the close button
  EXPECT_EQ(program.wait_exit(30), 0);
  // The settings file sits beside the program, with the account remembered.
  EXPECT_NE(read_file(folder / "Config.ini").find("username="), std::string::npos);
}

// The update origin announces 2.4 with the next program signed; `prepare` may spoil it.
struct UpdateRun {
  fs::path folder;
  fs::path release;
  std::unique_ptr<testsupport::ReferenceService> service;

  explicit UpdateRun(const std::string& test) : folder(program_folder(test)) {
    release = fs::path(run("mktemp -d")) / "rewrite-client-2.4.exe";
    fs::copy_file(next_exe, release);
    testsupport::ReferenceServiceOptions options;
    options.manifest_version = "2.4";
    options.release_dir = release.parent_path().string();
    service = std::make_unique<testsupport::ReferenceService>(testsupport::ReferenceService::fixed_ports(options));
  }

  // Starts the old program, says yes to the question and starts the download.
  void start_update(e2e::Program& program) {
    const std::string question = wait_for([] { return e2e::window_named("信息："); }, 60);
    ASSERT_FALSE(question.empty()) << "no update question";
    e2e::press_keys(question, "Return");
    const std::string window = wait_for([] { return e2e::window_named("更新日志"); }, 30);
    ASSERT_FALSE(window.empty()) << "no update window";
    save_shot(window, "windows-update-window");
    click(window, 322, 204);  // 按钮1 "立即更新"
    (void)program;
  }

  // The program folder holds the program alone (and the settings file, when written).
  std::vector<std::string> leftovers() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name != "rewrite-client.exe" && name != "Config.ini") found.push_back(name);
    }
    return found;
  }
};

TEST_F(WindowsProgram, SignedUpdateReplacesTheProgramAndTheNewOneStarts) {
  UpdateRun update("update");
  e2e::Program program = start_under_wine(update.folder / "rewrite-client.exe");
  update.start_update(program);
  // The swap ends the old program, puts 2.4 in its place and starts it: 2.4 is what the
  // manifest announces, so it asks nothing and shows the sign-in window.
  const std::string sign_in = wait_for_window_of_size(kSignInSize, 120);
  ASSERT_FALSE(sign_in.empty()) << "the new program did not show its sign-in window";
  EXPECT_EQ(read_file(update.folder / "rewrite-client.exe"), read_file(next_exe));
  EXPECT_TRUE(e2e::window_named("信息：").empty()) << "the new program asked again";
  const std::string clean = wait_for([&] { return update.leftovers().empty() ? std::string("clean") : std::string(); }, 20);
  EXPECT_EQ(clean, "clean") << "left behind: " << (update.leftovers().empty() ? "" : update.leftovers().front());
}

TEST_F(WindowsProgram, UpdateWithABadSignatureIsRefusedAndTheOldProgramStays) {
  UpdateRun update("bad-signature");
  // The file served is no longer the one signed.
  fs::copy_file(program_exe, update.release, fs::copy_options::overwrite_existing);
  const std::string old_program = read_file(update.folder / "rewrite-client.exe");
  e2e::Program program = start_under_wine(update.folder / "rewrite-client.exe");
  update.start_update(program);
  const std::string refusal = wait_for([] { return e2e::window_named("信息："); }, 120);
  ASSERT_FALSE(refusal.empty()) << "no refusal message";
  save_shot(refusal, "windows-update-refused");
  e2e::press_keys(refusal, "Return");
  EXPECT_NE(program.wait_exit(30), -1);
  EXPECT_EQ(read_file(update.folder / "rewrite-client.exe"), old_program);
  EXPECT_TRUE(update.leftovers().empty()) << "left behind: " << update.leftovers().front();
  // The old program still runs: started again, it asks the update question once more.
  e2e::Program again = start_under_wine(update.folder / "rewrite-client.exe");
  EXPECT_FALSE(wait_for([] { return e2e::window_named("信息："); }, 60).empty());
}

TEST_F(WindowsProgram, DownloadCutHalfWayLeavesTheOldProgramAndNothingBehind) {
  UpdateRun update("cut");
  // The manifest's download address now names the route that sends half the file and closes.
  testsupport::FetchRequest request;
  request.url = update.service->update_origin() + "/gx.txt";
  std::string manifest = testsupport::fetch(request).body;
  const std::size_t at = manifest.find("/release/");
  ASSERT_NE(at, std::string::npos);
  manifest.replace(at, 9, "/__test/short/");
  update.service->set_manifest(manifest, true);
  const std::string old_program = read_file(update.folder / "rewrite-client.exe");

  e2e::Program program = start_under_wine(update.folder / "rewrite-client.exe");
  update.start_update(program);
  const std::string failure = wait_for([] { return e2e::window_named("信息："); }, 120);
  ASSERT_FALSE(failure.empty()) << "no message about the cut download";
  save_shot(failure, "windows-update-cut");
  e2e::press_keys(failure, "Return");
  EXPECT_NE(program.wait_exit(30), -1);
  EXPECT_EQ(read_file(update.folder / "rewrite-client.exe"), old_program);
  EXPECT_TRUE(update.leftovers().empty()) << "left behind: " << update.leftovers().front();
}

// The Windows side's folders, as this machine sees them in the Wine prefix.
fs::path user_profile() {
  for (const auto& entry : fs::directory_iterator(fs::path(run("echo $WINEPREFIX")) / "drive_c" / "users")) {
    if (entry.path().filename() != "Public" && fs::exists(entry.path() / "AppData")) return entry.path();
  }
  return {};
}

TEST_F(WindowsProgram, InstallerInstallsForThisUserAndUninstallsLeavingNoProgramFiles) {
  ASSERT_FALSE(installer.empty()) << "pass the installer as the fourth argument";
  testsupport::ReferenceService service(testsupport::ReferenceService::fixed_ports());
  ASSERT_EQ(run("wine '" + installer + "' /S; echo $?"), "0");
  const fs::path profile = user_profile();
  const fs::path installed = profile / "AppData" / "Local" / "Programs" / "rewrite-client";
  EXPECT_TRUE(fs::exists(installed / "rewrite-client.exe"));
  EXPECT_TRUE(fs::exists(installed / "uninstall.exe"));
  EXPECT_TRUE(fs::exists(installed / "notices.txt"));
  EXPECT_TRUE(fs::exists(profile / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs" /
                         "AI智能改写.lnk"));
  const std::string key = R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\rewrite-client)";
  EXPECT_NE(run("wine reg query '" + key + "' /v DisplayVersion 2>/dev/null").find("2.3"), std::string::npos);

  {
    e2e::Program program = start_under_wine(installed / "rewrite-client.exe");
    const std::string sign_in = wait_for_window_of_size(kSignInSize, 60);
    EXPECT_FALSE(sign_in.empty()) << "the installed program did not show its sign-in window";
    if (!sign_in.empty()) save_shot(sign_in, "windows-installed-sign-in");
    end_every_copy();
  }

  // The uninstaller copies itself away and returns at once unless told where it runs.
  run("wine '" + (installed / "uninstall.exe").string() + "' /S '_?=" +
      run("winepath -w '" + installed.string() + "'") + "'");
  fs::remove(installed / "uninstall.exe");  // with _?= the uninstaller cannot delete itself
  EXPECT_FALSE(fs::exists(installed / "rewrite-client.exe"));
  EXPECT_FALSE(fs::exists(profile / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs" /
                          "AI智能改写.lnk"));
  EXPECT_EQ(run("wine reg query '" + key + "' >/dev/null 2>&1; echo $?"), "1");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc > 1) program_exe = argv[1];
  if (argc > 2) next_exe = argv[2];
  if (argc > 3) screenshots = argv[3];
  if (argc > 4) installer = argv[4];
  return RUN_ALL_TESTS();
}
