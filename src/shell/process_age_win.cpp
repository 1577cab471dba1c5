/*
 * Takes process age on Windows as the precise current system time minus the creation time, both
 * FILETIMEs turned into milliseconds.
 */
#include "shell/process_age.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace shell {
namespace {

// FILETIME counts 100-nanosecond steps.
double milliseconds(const FILETIME& time) {
  // Joins the two 32-bit halves into one 64-bit count before dividing.
  ULARGE_INTEGER value{};
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  return static_cast<double>(value.QuadPart) / 10000.0;
}

}  // namespace

double process_age_ms() {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  return milliseconds(now) - milliseconds(created);
}

}  // namespace shell
