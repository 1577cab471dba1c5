#include "updater/swap_script.h"

#include <cstdio>
#include <vector>

namespace updater {
namespace {

std::string join(const std::vector<std::string>& lines, const std::string& separator) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += separator;
    text += lines[i];
  }
  return text;
}

std::string batch_quote(const std::string& name) { return "\"" + name + "\""; }

std::string octal(unsigned mode) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%o", mode & 07777u);
  return buffer;
}

}  // namespace

std::string shell_quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string batch_swap_script(const std::string& program_name, long process_id) {
  const std::string program = batch_quote(program_name);
  const std::string backup = batch_quote(program_name + ".bak");
  const std::string pid = std::to_string(process_id);
  return join(
      {
          "@echo off",
          "taskkill /f /pid " + pid,
          // Wait (ten seconds at most) until the ended process no longer holds the program file.
          "set n=0",
          ":wait",
          "tasklist /fi \"PID eq " + pid + "\" 2>nul | find \"" + pid + "\" >nul || goto gone",
          "set /a n+=1",
          "if %n% lss 10 (ping -n 2 127.0.0.1 >nul & goto wait)",
          ":gone",
          "if exist " + backup + " del " + backup,
          "ren " + program + " " + batch_quote(program_name + ".bak"),
          "ren " + batch_quote(kDownloadFileName) + " " + program,
          "if not exist " + program + " ren " + backup + " " + program,
          "if exist " + program + " start \"\" " + program,
          "if exist " + program + " if exist " + backup + " del " + backup,
          "del \"%~f0\"",
          "exit",
      },
      "\r\n");
}

std::string shell_swap_script(const std::string& folder, const std::string& program_name,
                              long process_id, unsigned mode) {
  const std::string program = shell_quote("./" + program_name);
  const std::string backup = shell_quote("./" + program_name + ".bak");
  const std::string download = shell_quote(std::string("./") + kDownloadFileName);
  const std::string pid = std::to_string(process_id);
  return join(
      {
          "#!/bin/sh",
          "# Puts the downloaded program file in place of the running one and starts it.",
          "cd " + shell_quote(folder) + " || exit 1",
          "kill -KILL " + pid + " 2>/dev/null",
          // Bounded: a process that has ended but is not yet reaped still answers kill -0.
          "n=0; while kill -0 " + pid + " 2>/dev/null && [ $n -lt 50 ]; do sleep 0.1; n=$((n+1)); done",
          "rm -f " + backup,
          "if [ -e " + program + " ] && ! mv -f " + program + " " + backup + "; then rm -f \"$0\"; exit 1; fi",
          "if mv -f " + download + " " + program + "; then",
          "  chmod " + octal(mode) + " " + program,
          "else",
          "  mv -f " + backup + " " + program,
          "fi",
          // The old file goes only once the new one stands in its place.
          "if [ -e " + program + " ]; then",
          "  nohup " + program + " </dev/null >/dev/null 2>&1 &",
          "  rm -f " + backup,
          "fi",
          "rm -f \"$0\"",
          "exit 0",
      },
      "\n") + "\n";
}

}  // namespace updater
