// The real program on a virtual X display, driven as a person would: it opens its sign-in
// window, the account, password and the captcha as read off the screen are typed in, the
// sign-in button is clicked, the welcome box is closed, and the workspace window appears;
// its close button ends the program with exit code 0.
//
// Run under xvfb-run (see CMakeLists.txt); argument 1 is the program binary.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "captcha_reader.h"
#include "http_fetch.h"
#include "reference_service.h"

extern char** environ;

namespace {

std::string program_binary;

// Output of a shell command (stdout, trimmed of the last line break).
std::string run(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) out += buffer.data();
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// Waits up to `seconds` for `probe` to give a non-empty text.
template <typename Probe>
std::string wait_for(Probe probe, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    std::string found = probe();
    if (!found.empty()) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return {};
}

QImage window_shot(const std::string& window, const std::string& folder) {
  const std::string file = folder + "/shot.png";
  run("/usr/bin/import -window " + window + " png:" + file);
  return QImage(QString::fromStdString(file));
}

// A window of the given size among the visible windows of the process.
std::string window_of_size(pid_t pid, const std::string& size) {
  for (const std::string& id : {run("xdotool search --onlyvisible --pid " + std::to_string(pid))}) {
    std::size_t start = 0;
    while (start < id.size()) {
      std::size_t end = id.find('\n', start);
      const std::string one = id.substr(start, end - start);
      if (run("xdotool getwindowgeometry " + one).find("Geometry: " + size) != std::string::npos) return one;
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return {};
}

class Program {
 public:
  Program(const std::string& binary, const std::vector<std::string>& extra_env) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string item = *e;
      if (item.rfind("QT_QPA_PLATFORM=", 0) == 0) continue;  // the real display, not offscreen
      env_text.push_back(item);
    }
    env_text.insert(env_text.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> env;
    for (std::string& item : env_text) env.push_back(item.data());
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
    if (::posix_spawn(&pid_, binary.c_str(), nullptr, nullptr, argv, env.data()) != 0) pid_ = -1;
  }
  ~Program() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }

  // Exit status once it has ended within `seconds`; -1 otherwise.
  int wait_exit(int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

void click(const std::string& window, int x, int y) {
  run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

void type_into(const std::string& window, int x, int y, const std::string& text) {
  click(window, x, y);
  run("xdotool type --delay 30 '" + text + "'");
}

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
  Program program(binary, {"XDG_CONFIG_HOME=" + folder});
  ASSERT_GT(program.pid(), 0);

  const std::string sign_in = first_line(
      run("timeout 30 xdotool search --sync --onlyvisible --pid " + std::to_string(program.pid())));
  ASSERT_FALSE(sign_in.empty()) << "the sign-in window did not show";
  ASSERT_NE(run("xdotool getwindowgeometry " + sign_in).find("Geometry: 300x469"), std::string::npos);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // The login captcha sits at 174,294 (96 x 32) in the window.
  const QImage shot = window_shot(sign_in, folder);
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

  const std::string workspace = wait_for([&] { return window_of_size(program.pid(), "999x760"); }, 20);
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
