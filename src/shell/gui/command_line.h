// The program's command line: --help and --version answer and end without a window; an
// option the program does not know prints the usage and ends with exit code 2. Read twice:
// before the application object exists (so --help works without a display) and after it
// has taken Qt's own options (-platform, -style, ...) out of the list.
#pragma once

#include <QStringList>

#include <string>

namespace shell {

struct CommandLine {
  bool run = true;             // false: print `text` and end with `exit_code`
  int exit_code = 0;
  bool to_error_stream = false;
  std::string text;            // UTF-8
  bool new_instance = false;   // --new-instance: start even when a copy already runs
};

// `arguments` starts with the program's name. `unknown_allowed`: the first reading, when Qt's
// own options are still in the list.
CommandLine read_command_line(const QStringList& arguments, const std::string& version, bool unknown_allowed);

}  // namespace shell
