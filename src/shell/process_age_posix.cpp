/*
 * Measures process age on Linux as the boot-time clock now minus the start time read from
 * /proc/self/stat; other POSIX systems give -1.
 */
#include "shell/process_age.h"

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace shell {

double process_age_ms() {
#if defined(__linux__)
  std::ifstream stat_file("/proc/self/stat");
  const std::string all((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold spaces or ')', so fields are counted from the last ')'.
  const std::size_t name_end = all.rfind(')');
  if (name_end == std::string::npos || name_end + 2 > all.size()) return -1;
  std::istringstream fields(all.substr(name_end + 2));
  std::string field;
  // Field 22, the start time in clock ticks after boot, is the 20th after the name.
  for (int i = 0; i < 20 && fields >> field; ++i) {
  }
  // Clock ticks become milliseconds: 500 ticks at 100 per second give 5000 ms.
  const double start_ms =
      std::strtod(field.c_str(), nullptr) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6 - start_ms;
#else
  return -1;
#endif
}

}  // namespace shell
