#include "updater/gui/update_checking_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "shell/gui/light_palette.h"
#include "shell/gui/screen_fit.h"

namespace updater {

UpdateCheckingWindow::UpdateCheckingWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("UpdateCheckingWindow"));
  setWindowTitle(QStringLiteral("AI智能改写"));
  // Its closing is no reason for the program to end: the next window follows it.
  setAttribute(Qt::WA_QuitOnClose, false);
  setFixedSize(220, 64);
  // White, as its style sheet draws it, whatever the desktop's colours.
  shell::use_light_palette(this);
  // A style sheet on the window decides its text's colour too: the desktop's would be light
  // under a dark theme.
  setStyleSheet(QStringLiteral("#UpdateCheckingWindow { background: white; border: 1px solid #C7D7FA; }"
                               "QLabel { color: black; }"));
  setAttribute(Qt::WA_StyledBackground);
  auto* label = new QLabel(QStringLiteral("正在检查更新…"), this);
  label->setObjectName(QStringLiteral("标签_正在检查更新"));
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setPixelSize(14);
  label->setFont(font);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
}

void UpdateCheckingWindow::show_centred() {
  shell::place_on_screen(this);
  show();
}

}  // namespace updater
