// The program's command line, read as the program reads it: before the application exists
// (Qt's own options still in the list) and after.
#include <gtest/gtest.h>

#include <QStringList>

#include "shell/gui/command_line.h"

namespace {

struct Case {
  const char* name;
  QStringList arguments;
  bool first_reading;
  bool run;
  int exit_code;
  bool to_error_stream;
  const char* text_has;
  bool new_instance;
};

TEST(CommandLine, AnswersEndsOrRunsAsTheOptionsSay) {
  const QString program = QStringLiteral("rewrite-client");
  const std::vector<Case> cases = {
      {"nothing", {program}, false, true, 0, false, "", false},
      {"help", {program, QStringLiteral("--help")}, true, false, 0, false, "--new-instance", false},
      {"short help", {program, QStringLiteral("-h")}, false, false, 0, false, "用法：rewrite-client", false},
      {"help beside a Qt option", {program, QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--help")},
       true, false, 0, false, "显示本帮助并退出", false},
      {"version", {program, QStringLiteral("--version")}, true, false, 0, false, "AI智能改写 2.3\n", false},
      {"short version", {program, QStringLiteral("-v")}, false, false, 0, false, "2.3", false},
      {"new instance", {program, QStringLiteral("--new-instance")}, false, true, 0, false, "", true},
      {"unknown option", {program, QStringLiteral("--frobnicate")}, false, false, 2, true, "不认识的选项：frobnicate", false},
      {"unknown option, usage follows", {program, QStringLiteral("--frobnicate")}, false, false, 2, true, "用法：", false},
      {"a stray argument", {program, QStringLiteral("article.txt")}, false, false, 2, true, "不认识的参数：article.txt", false},
      // Before Qt has taken its own options out, what is unknown may be Qt's: the program runs on.
      {"Qt's option on the first reading", {program, QStringLiteral("-platform"), QStringLiteral("offscreen")}, true, true, 0,
       false, "", false},
  };
  for (const Case& c : cases) {
    const shell::CommandLine line = shell::read_command_line(c.arguments, "2.3", c.first_reading);
    EXPECT_EQ(line.run, c.run) << c.name;
    EXPECT_EQ(line.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(line.to_error_stream, c.to_error_stream) << c.name;
    EXPECT_NE(line.text.find(c.text_has), std::string::npos) << c.name << ": " << line.text;
    EXPECT_EQ(line.new_instance, c.new_instance) << c.name;
    if (c.run) {
      EXPECT_TRUE(line.text.empty()) << c.name;
    }
  }
}

}  // namespace
