// The real program on a virtual X display, driven as a person would: it opens its sign-in
// window, the account, password and the captcha as read off the screen are typed in, the
// sign-in button is clicked, the welcome box is closed, and the workspace window appears;
// its close button ends the program with exit code 0.
//
// Run under xvfb-run (see CMakeLists.txt); argument 1 is the program binary.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "captcha_reader.h"
#include "desktop_driver.h"
#include "http_fetch.h"
#include "reference_service.h"

namespace {

using e2e::click;
using e2e::first_line;
using e2e::run;
using e2e::type_into;
using e2e::wait_for;

std::string program_binary;

TEST(CaptchaReader, ReadsTheServicesCaptchas) {
  testsupport::ReferenceService service;
  for (int i = 0; i < 20; ++i) {
    testsupport::FetchRequest request;
    request.url = service.origin() + "/zb_users/plugin/tavro_us/function/yanzhengcode.php";
    const testsupport::FetchReply reply = testsupport::fetch(request);
    const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(reply.body.data()),
                                            static_cast<int>(reply.body.size()));
    const std::string cookies = testsupport::merge_cookies({}, reply.set_cookies);
    ASSERT_EQ(e2e::read_captcha(picture), service.captcha_code(cookies));
  }
}

TEST(SignInEndToEnd, PersonSignsInAndReachesTheWorkspace) {
  ASSERT_FALSE(program_binary.empty()) << "pass the program binary as the first argument";
  ASSERT_FALSE(run("echo $DISPLAY").empty()) << "run under xvfb-run";
  testsupport::ReferenceService service(testsupport::ReferenceService::fixed_ports());

  // The program runs from a folder of its own, so its Config.ini lands there.
  const std::string folder = run("mktemp -d");
  const std::string binary = folder + "/rewrite-client";
  std::filesystem::copy_file(program_binary, binary);
  // The test build probes connectivity at the local update origin, so nothing leaves the machine.
  e2e::Program program({binary}, {"XDG_CONFIG_HOME=" + folder, "XDG_DATA_HOME=" + folder + "/data"});
  ASSERT_GT(program.pid(), 0);

  const std::string sign_in = first_line(
      run("timeout 30 xdotool search --sync --onlyvisible --pid " + std::to_string(program.pid())));
  ASSERT_FALSE(sign_in.empty()) << "the sign-in window did not show";
  ASSERT_NE(run("xdotool getwindowgeometry " + sign_in).find("Geometry: 300x469"), std::string::npos);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // The login captcha sits at 174,294 (96 x 32) in the window.
  const QImage shot = e2e::window_shot(sign_in, folder + "/shot.png");
  ASSERT_FALSE(shot.isNull());
  const std::string code = e2e::read_captcha(shot.copy(174, 294, 96, 32));
  ASSERT_EQ(code.size(), 4u) << "captcha not readable: '" << code << "'";

  type_into(sign_in, 100, 209, testsupport::kDemoUser);
  type_into(sign_in, 100, 258, testsupport::kDemoPassword);
  type_into(sign_in, 80, 314, code);
  click(sign_in, 215, 378);  // 图形按钮3

  const std::string welcome = wait_for([] { return first_line(run("xdotool search --onlyvisible --name '^信息：$'")); }, 20);
  ASSERT_FALSE(welcome.empty()) << "no welcome box after the sign-in";
  run("xdotool windowfocus " + welcome + " key Return");

  const std::string workspace =
      wait_for([&] { return e2e::window_of_size(e2e::visible_windows(program.pid()), "999x760"); }, 20);
  ASSERT_FALSE(workspace.empty()) << "the workspace window did not open";
  const std::string sign_in_gone = wait_for([&] {
    const std::string ids = run("xdotool search --onlyvisible --pid " + std::to_string(program.pid()));
    return ids.find(sign_in) == std::string::npos ? std::string("gone") : std::string();
  }, 10);
  EXPECT_EQ(sign_in_gone, "gone")
      << "the sign-in window is still open";

  // The successful sign-in wrote the remembered-account keys beside the program.
  std::ifstream config(folder + "/Config.ini");
  std::string settings((std::istreambuf_iterator<char>(config)), {});
  EXPECT_NE(settings.find("[User]"), std::string::npos);
  EXPECT_NE(settings.find("username="), std::string::npos);

  // One rewrite, then the log holds each exchange and none of the writer's secrets or text.
  const std::string article = "Secret words of an article that the log never holds.";
  type_into(workspace, 400, 200, article);
  click(workspace, 789, 362);  // 按钮1, 一键智能辅助写作
  const std::string log_file = folder + "/data/rewrite-client/rewrite-client.log";
  auto read_log = [&] {
    std::ifstream in(log_file);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const std::string rewritten = wait_for([&] {
    return read_log().find("[service] POST /zb_users/theme/Tavro_Ai/data/novip.php?type=cx status 200") != std::string::npos
               ? std::string("done") : std::string();
  }, 30);
  EXPECT_EQ(rewritten, "done") << read_log();
  const std::string log = read_log();
  EXPECT_NE(log.find("[start] rewrite-client "), std::string::npos) << log;
  EXPECT_NE(log.find("[update] decision: "), std::string::npos) << log;
  EXPECT_NE(log.find("[service] POST /zb_users/plugin/tavro_us/cmd.php?act=verify status 200"), std::string::npos) << log;
  for (const std::string& secret : {std::string(testsupport::kDemoPassword), code, std::string("Secret words"),
                                    std::string("PHPSESSID"), std::string("csrf"), std::string("Cookie")}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << "the log holds '" << secret << "':\n" << log;
  }

  click(workspace, 970, 19);  // the close button 图形按钮3 of the workspace window
  EXPECT_EQ(program.wait_exit(15), 0);
  std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc > 1) program_binary = argv[1];
  return RUN_ALL_TESTS();
}
