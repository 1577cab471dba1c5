// The start-up clock: how long after the process began each step of the opening finished,
// printed once when the first window shows. Off unless the environment variable
// REWRITE_REPORT_FIRST_SHOW is set (the start-up benchmark sets it); off, it costs nothing.
#pragma once

namespace shell::startup_clock {

enum class Step { OpeningBegan, CaptchaLoaded, UpdateChecked };

bool enabled();
// Notes that `step` has just finished.
void mark(Step step);
// Prints the figures of the first window shown, once per process, to standard error.
void report_first_show();

}  // namespace shell::startup_clock
