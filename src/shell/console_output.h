// Text for the terminal the program was started from (--help, --version, a bad option). A
// Windows window program has no console of its own: it writes to the one it was started from,
// or to its redirected output, and says nothing when there is neither.
#pragma once

#include <string_view>

namespace shell {

enum class ConsoleStream { Output, Error };

// `utf8` as it is; the caller ends it with a line break.
void print_to_console(std::string_view utf8, ConsoleStream stream);

}  // namespace shell
