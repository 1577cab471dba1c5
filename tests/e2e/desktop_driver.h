// Driving real programs on a virtual X display as a person would: start them, find their
// windows, look at them, click and type. For the end-to-end tests of the Linux program and
// of the Windows program under Wine.
#pragma once

#include <sys/types.h>

#include <QImage>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// Output of a shell command (stdout, trimmed of the last line break).
std::string run(const std::string& command);
std::string first_line(const std::string& text);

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

// The window as it is on the screen now; `file` keeps the picture.
QImage window_shot(const std::string& window, const std::string& file);

// Every visible top-level window, or those of one process when pid > 0.
std::vector<std::string> visible_windows(pid_t pid = 0);
// The first of `windows` whose size is `size` ("300x469"); empty when none is.
std::string window_of_size(const std::vector<std::string>& windows, const std::string& size);
// The first visible window whose whole name is `name`.
std::string window_named(const std::string& name);

void click(const std::string& window, int x, int y);
void type_into(const std::string& window, int x, int y, const std::string& text);
void press_keys(const std::string& window, const std::string& keys);

// A program started with extra environment entries; killed when it is still running at the end.
class Program {
 public:
  Program(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const { return pid_; }
  // Exit status once it has ended within `seconds`; -1 otherwise.
  int wait_exit(int seconds);

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

}  // namespace e2e
