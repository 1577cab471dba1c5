/*
 * Reads the program's arguments with QCommandLineParser into a CommandLine. Help and version
 * answers come first. After them, an unknown option or a stray argument gives the usage and exit
 * code 2, and otherwise only --new-instance is recorded. Qt's own options are registered hidden
 * before anything else, so a line such as "-platform offscreen" parses without error and is left
 * to the application.
 */
#include "shell/gui/command_line.h"

#include <QCommandLineParser>

namespace shell {

namespace {

// The usage text, in UTF-8, printed for --help and after any unrecognised option or argument.
std::string usage() {
  return "用法：rewrite-client [选项]\n"
         "AI智能改写：在线文章改写服务的桌面客户端。\n"
         "\n"
         "选项：\n"
         "  -h, --help        显示本帮助并退出\n"
         "  -v, --version     显示版本并退出\n"
         "  --new-instance    即使已有一个副本在运行，也另开一个（供测试使用）\n";
}


// The options QApplication takes for itself ("-platform offscreen", "-style fusion", ...): known
// here, so that the line can be read whole before the application (and a display) exists.
void add_qt_options(QCommandLineParser& parser) {
  for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
                           "qwindowtitle", "session", "style", "stylesheet", "display", "geometry", "name", "title",
                           "visual", "ncols", "cmap", "fn", "font", "bg", "background", "fg", "foreground", "btn",
                           "button", "im", "inputstyle", "qmljsdebugger", "dialogs"}) {
    // Declared with a value name, so the word after such an option is taken as its value and not
    // as a positional argument: "-style fusion" leaves no stray "fusion".
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  // These take no value; registering them keeps them from being reported as unknown.
  for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"}) {
    QCommandLineOption option(QString::fromLatin1(name));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
}

}  // namespace

CommandLine read_command_line(const QStringList& arguments, const std::string& version) {
  QCommandLineParser parser;
  // Single-dash words read as long options, so "-platform" matches the registered "platform"
  // instead of being split into letters.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  add_qt_options(parser);
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")});
  const QCommandLineOption show_version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
  const QCommandLineOption new_instance(QStringLiteral("new-instance"));
  parser.addOptions({help, show_version, new_instance});

  CommandLine line;
  // The parse result is looked at only after help and version, so those answers come before any
  // complaint about the rest of the line.
  const bool parsed = parser.parse(arguments);
  if (parser.isSet(help)) {
    line.run = false;
    line.text = usage();
    return line;
  }
  if (parser.isSet(show_version)) {
    line.run = false;
    line.text = "AI智能改写 " + version + "\n";
    return line;
  }
  if (!parsed || !parser.positionalArguments().isEmpty()) {
    line.run = false;
    line.exit_code = 2;
    line.to_error_stream = true;
    // A failed parse names the unknown options; a parse that succeeded with leftovers names those
    // words, e.g. "rewrite-client foo" gives 不认识的参数：foo.
    const QString problem = parsed ? QStringLiteral("不认识的参数：") + parser.positionalArguments().join(QLatin1Char(' '))
                                   : QStringLiteral("不认识的选项：") + parser.unknownOptionNames().join(QStringLiteral(", "));
    line.text = problem.toStdString() + "\n\n" + usage();
    return line;
  }
  line.new_instance = parser.isSet(new_instance);
  return line;
}

}  // namespace shell
