// The program's command line: --help and --version answer and end without a window; an
// option the program does not know prints the usage and ends with exit code 2. Read before
// the application object exists, so that it answers without a display; Qt's own options
// (-platform, -style, ...) are known to it and left to the application.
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

// `arguments` starts with the program's name.
CommandLine read_command_line(const QStringList& arguments, const std::string& version);

}  // namespace shell
