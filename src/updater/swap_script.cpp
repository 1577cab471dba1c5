#include "updater/swap_script.h"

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

// How a line names the program file in each form, what it puts before a command that names
// it, and the delayed expansion the form needs.
struct NameExpansion {
  std::string name;
  std::string line_start;
  const char* setlocal;
};

NameExpansion expansion_for(BatchNameForm form) {
  const std::string variable = kBatchProgramVariable;
  switch (form) {
    case BatchNameForm::DelayedExpansion:
      return {"!" + variable + "!", "", "setlocal EnableDelayedExpansion"};
    case BatchNameForm::PlainExpansion:
      return {"%" + variable + "%", "", "setlocal DisableDelayedExpansion"};
    case BatchNameForm::ListedVariable:
      // "set" lists every variable whose name starts so; the loop keeps the one line that is
      // exactly ours and splits it at its first "=".
      return {"%%B",
              "for /f \"tokens=1* delims==\" %%A in ('set " + variable + "') do if \"%%A\"==\"" + variable + "\" ",
              "setlocal DisableDelayedExpansion"};
    case BatchNameForm::None:
      break;
  }
  return {};
}

}  // namespace

std::string batch_command_line() {
  // /d: no AutoRun commands; /s /c: the outer quotes go and the rest is the command, so the
  // quotes around the script's name stay whatever the folder's name holds. The name is
  // relative: the interpreter starts in the program's folder, which never enters the text.
  return std::string("cmd.exe /d /s /c \"\".\\") + kBatchScriptName + "\"\"";
}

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

std::string batch_swap_script(long process_id, BatchNameForm form) {
  // The program's name comes in through the environment (UTF-16, so Chinese or Korean in any
  // code page), expanded inside quotes in a form that reads none of its characters as syntax.
  const NameExpansion expansion = expansion_for(form);
  if (expansion.name.empty()) return {};
  const std::string& named = expansion.line_start;
  const std::string program = batch_quote(expansion.name);
  const std::string backup = batch_quote(expansion.name + ".bak");
  const std::string pid = std::to_string(process_id);
  return join(
      {
          "@echo off",
          expansion.setlocal,
          "taskkill /f /pid " + pid,
          // Wait (ten seconds at most) until the ended process no longer holds the program file.
          "set n=0",
          ":wait",
          "tasklist /fi \"PID eq " + pid + "\" 2>nul | find \" " + pid + " \" >nul || goto gone",
          "set /a n+=1",
          "if %n% lss 10 (ping -n 2 127.0.0.1 >nul & goto wait)",
          ":gone",
          // The old program stays in place while a copy is kept; one move replaces it.
          named + "copy /y " + program + " " + backup + " >nul",
          named + "if exist " + batch_quote(kDownloadFileName) + " move /y " + batch_quote(kDownloadFileName) + " " +
              program + " >nul",
          named + "if exist " + program + " start \"\" " + program,
          named + "if exist " + program + " if exist " + backup + " del " + backup,
          // By its own name in the program's folder, the current one: the full path could hold
          // characters that the interpreter would read again.
          "del \"%~nx0\"",
          "exit",
      },
      "\r\n");
}

std::string shell_swap_script(const std::string& folder, const std::string& program_name, long process_id) {
  const std::string program = shell_quote("./" + program_name);
  const std::string backup = shell_quote("./" + program_name + ".bak");
  const std::string download = shell_quote(std::string("./") + kDownloadFileName);
  const std::string pid = std::to_string(process_id);
  return join(
      {
          "#!/bin/sh",
          "# Puts the downloaded program file in place of the running one and starts it. The",
          "# download already has the old file's mode and is on disk; one rename replaces the",
          "# program, so at every instant the program file is the old one or the new one, whole.",
          "cd " + shell_quote(folder) + " || exit 1",
          std::string(kSwapStepMarker) + "end the program",
          "kill -KILL " + pid + " 2>/dev/null",
          // Bounded: a process that has ended but is not yet reaped still answers kill -0.
          "n=0; while kill -0 " + pid + " 2>/dev/null && [ $n -lt 50 ]; do sleep 0.1; n=$((n+1)); done",
          std::string(kSwapStepMarker) + "keep the old program beside it",
          "rm -f " + backup,
          "ln " + program + " " + backup + " 2>/dev/null || cp -p " + program + " " + backup + " 2>/dev/null",
          std::string(kSwapStepMarker) + "put the new program in its place",
          "if [ -e " + download + " ] && mv -f " + download + " " + program + "; then sync; fi",
          std::string(kSwapStepMarker) + "start the program",
          "if [ -e " + program + " ]; then nohup " + program + " </dev/null >/dev/null 2>&1 & fi",
          std::string(kSwapStepMarker) + "clean up",
          "rm -f " + backup,
          "rm -f \"$0\"",
          "exit 0",
      },
      "\n") + "\n";
}

}  // namespace updater
