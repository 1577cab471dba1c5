// The program's command line, read as the program reads it: before the application exists,
// Qt's own options still in the list.
#include <gtest/gtest.h>

#include <QStringList>

#include "shell/gui/command_line.h"

namespace {

// One row per command line: whether the program goes on to run, the exit code, whether the text
// goes to the error stream, a fragment the text must contain, and whether a new instance was asked
// for.
struct Case {
  const char* name;
  QStringList arguments;
  bool run;
  int exit_code;
  bool to_error_stream;
  // An empty fragment matches any text, since find("") returns 0 and never npos.
  const char* text_has;
  bool new_instance;
};

// Help and version, long or short, answer on standard output with exit code 0. Unknown options and
// stray arguments answer on the error stream with exit code 2: first a message naming the
// offender, then the usage. Qt's own options are accepted, even with their values, as in
// "-platform offscreen".
TEST(CommandLine, AnswersEndsOrRunsAsTheOptionsSay) {
  const QString program = QStringLiteral("rewrite-client");
  const std::vector<Case> cases = {
      {"nothing", {program}, true, 0, false, "", false},
      {"help", {program, QStringLiteral("--help")}, false, 0, false, "--new-instance", false},
      {"short help", {program, QStringLiteral("-h")}, false, 0, false, "用法：rewrite-client", false},
      {"help beside a Qt option", {program, QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--help")},
       false, 0, false, "显示本帮助并退出", false},
      {"version", {program, QStringLiteral("--version")}, false, 0, false, "AI智能改写 2.3\n", false},
      {"short version", {program, QStringLiteral("-v")}, false, 0, false, "2.3", false},
      {"new instance", {program, QStringLiteral("--new-instance")}, true, 0, false, "", true},
      {"unknown option", {program, QStringLiteral("--frobnicate")}, false, 2, true, "不认识的选项：frobnicate", false},
      {"unknown option, usage follows", {program, QStringLiteral("--frobnicate")}, false, 2, true, "用法：", false},
      {"a stray argument", {program, QStringLiteral("article.txt")}, false, 2, true, "不认识的参数：article.txt", false},
      // Qt's own options are the application's: the program runs with them.
      {"Qt's options", {program, QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-reverse")}, true, 0,
       false, "", false},
      {"Qt's option beside an unknown one", {program, QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--frobnicate")},
       false, 2, true, "不认识的选项：frobnicate", false},
  };
  for (const Case& c : cases) {
    // "2.3" is the version the answer to --version must echo.
    const shell::CommandLine line = shell::read_command_line(c.arguments, "2.3");
    EXPECT_EQ(line.run, c.run) << c.name;
    EXPECT_EQ(line.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(line.to_error_stream, c.to_error_stream) << c.name;
    EXPECT_NE(line.text.find(c.text_has), std::string::npos) << c.name << ": " << line.text;
    EXPECT_EQ(line.new_instance, c.new_instance) << c.name;
    // A command line that lets the program run must print nothing at all.
    if (c.run) {
      EXPECT_TRUE(line.text.empty()) << c.name;
    }
  }
}

}  // namespace
