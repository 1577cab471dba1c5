#include "shell/startup_clock.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#if defined(__linux__)
#include <time.h>
#include <unistd.h>
#endif

namespace shell::startup_clock {

namespace {

std::array<std::atomic<double>, 3> marks{};
std::atomic<bool> reported{false};

double mark_of(Step step) { return marks[static_cast<std::size_t>(step)].load(); }

}  // namespace

double process_age_ms() {
#if defined(__linux__)
  std::ifstream stat_file("/proc/self/stat");
  const std::string all((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
  const std::size_t name_end = all.rfind(')');
  if (name_end == std::string::npos || name_end + 2 > all.size()) return -1;
  std::istringstream fields(all.substr(name_end + 2));
  std::string field;
  // Field 22, the start time in clock ticks after boot, is the 20th after the name.
  for (int i = 0; i < 20 && fields >> field; ++i) {
  }
  const double start_ms =
      std::strtod(field.c_str(), nullptr) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6 - start_ms;
#else
  return -1;
#endif
}

bool enabled() {
  static const bool on = std::getenv("REWRITE_REPORT_FIRST_SHOW") != nullptr;
  return on;
}

void mark(Step step) {
  if (enabled()) marks[static_cast<std::size_t>(step)].store(process_age_ms());
}

void report_first_show() {
  if (!enabled() || reported.exchange(true)) return;
  const double began = mark_of(Step::OpeningBegan);
  const double captcha = mark_of(Step::CaptchaLoaded);
  const double checked = mark_of(Step::UpdateChecked);
  std::fprintf(stderr,
               "sign-in window first shown after %.1f ms (opening began at %.1f ms; login captcha %.1f ms; "
               "update check %.1f ms)\n",
               process_age_ms(), began, captcha - began, checked - captcha);
}

}  // namespace shell::startup_clock
