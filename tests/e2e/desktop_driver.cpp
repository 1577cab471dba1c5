/*
 * Gives end-to-end tests shell-based control of an X display: each helper builds an xdotool or
 * import command, runs it through run and works from the trimmed text it prints. Window ids pass
 * between helpers as that printed decimal text, and an empty string means no window was found.
 * Program starts a child with the current environment, drops QT_QPA_PLATFORM and lets extra
 * entries replace same-named variables. wait_exit polls the child without blocking, and the
 * destructor kills and reaps a child that was not seen to exit.
 */
#include "desktop_driver.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <sstream>

extern char** environ;

namespace e2e {

// A failed popen yields an empty string; every trailing CR and LF is stripped, so "42\r\n" gives
// "42".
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

// With no newline, find gives npos and substr keeps the whole text.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

QImage window_shot(const std::string& window, const std::string& file) {
  run("/usr/bin/import -window " + window + " 'png:" + file + "'");
  return QImage(QString::fromStdString(file));
}

std::vector<std::string> visible_windows(pid_t pid) {
  // A pid of zero or less lists every visible window instead of one process's.
  const std::string ids =
      run(pid > 0 ? "xdotool search --onlyvisible --pid " + std::to_string(pid) : "xdotool search --onlyvisible --name '.*'");
  std::vector<std::string> windows;
  std::istringstream lines(ids);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) windows.push_back(line);
  }
  return windows;
}

std::string window_of_size(const std::vector<std::string>& windows, const std::string& size) {
  for (const std::string& window : windows) {
    if (run("xdotool getwindowgeometry " + window).find("Geometry: " + size) != std::string::npos) return window;
  }
  return {};
}

std::string window_named(const std::string& name) {
  // The ^ and $ anchors make this a whole-name match; only the first id found is kept.
  return first_line(run("xdotool search --onlyvisible --name '^" + name + "$'"));
}

void click(const std::string& window, int x, int y) {
  run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

void type_into(const std::string& window, int x, int y, const std::string& text) {
  click(window, x, y);
  run("xdotool type --delay 30 '" + text + "'");
}

void press_keys(const std::string& window, const std::string& keys) {
  // --sync waits until the window has focus before the keys are sent.
  run("xdotool windowfocus --sync " + window + " key --delay 50 " + keys);
}

Program::Program(const std::vector<std::string>& argv_text, const std::vector<std::string>& extra_env) {
  std::vector<std::string> env_text;
  auto overridden = [&](const std::string& item) {
    // A variable given again wins: the C library reads the first of two entries.
    for (const std::string& extra : extra_env) {
      // The prefix compared includes '=', so for "XDG_CONFIG_HOME=/x" the first 16 bytes must
      // match, and "PATHX=" is not taken for "PATH=".
      if (item.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0) return true;
    }
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string item = *e;
    if (item.rfind("QT_QPA_PLATFORM=", 0) == 0) continue;  // the real display, not offscreen
    if (overridden(item)) continue;
    env_text.push_back(item);
  }
  env_text.insert(env_text.end(), extra_env.begin(), extra_env.end());
  std::vector<char*> env;
  // These pointers point into env_text, which is not resized after this point and outlives the
  // spawn.
  for (std::string& item : env_text) env.push_back(item.data());
  env.push_back(nullptr);
  std::vector<std::string> args = argv_text;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // On failure pid_ becomes -1, so the destructor skips kill and waitpid.
  if (::posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), env.data()) != 0) pid_ = -1;
}

Program::~Program() {
  // A child already reaped by wait_exit is not signalled again.
  if (pid_ > 0 && !exited_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

int Program::wait_exit(int seconds) {
  // Polls every 100 ms, for example 150 tries for 15 seconds.
  for (int i = 0; i < seconds * 10; ++i) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      // A death by signal maps to 128 plus its number, so SIGKILL gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return -1;
}

}  // namespace e2e
