// A line naming where the program's log is, for a window's footer: "运行日志：<path>",
// shortened in the middle to its width with the whole path in its tooltip; a click (or Enter
// on it from the keyboard) opens the folder, so a writer can attach the file to a message.
// Hidden while no log is open.
#pragma once

#include <QRect>

class QLabel;
class QWidget;

namespace shell {

QLabel* make_log_location_line(QWidget* parent, const QRect& place);

}  // namespace shell
