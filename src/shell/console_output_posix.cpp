/*
 * Writes the bytes unconverted to stdout or stderr and flushes after each call.
 */
#include <cstdio>

#include "shell/console_output.h"

namespace shell {

void print_to_console(std::string_view utf8, ConsoleStream stream) {
  std::FILE* out = stream == ConsoleStream::Output ? stdout : stderr;
  std::fwrite(utf8.data(), 1, utf8.size(), out);
  std::fflush(out);
}

}  // namespace shell
