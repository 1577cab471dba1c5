/*
 * Stores one atomic timestamp per Step, in process-age milliseconds, when the clock is enabled;
 * report_first_show then prints the first-show age, with each later step given as the gap from the
 * step before it.
 */
#include "shell/startup_clock.h"

#include "shell/process_age.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace shell::startup_clock {

namespace {

// Indexed by the Step value, so it needs one slot per enumerator; a step never marked stays 0.
std::array<std::atomic<double>, 3> marks{};
std::atomic<bool> reported{false};

double mark_of(Step step) { return marks[static_cast<std::size_t>(step)].load(); }

}  // namespace

bool enabled() {
  static const bool on = std::getenv("REWRITE_REPORT_FIRST_SHOW") != nullptr;
  return on;
}

void mark(Step step) {
  if (enabled()) marks[static_cast<std::size_t>(step)].store(process_age_ms());
}

void report_first_show() {
  // The exchange lets only the first caller, on any thread, print.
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
