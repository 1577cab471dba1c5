// The floor for the sign-in window's start-up time: an empty Qt Widgets window of the same
// size, reporting when it is first shown, then ending.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "shell/process_age.h"

namespace {

class FirstShowWindow : public QWidget {
 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    std::fprintf(stderr, "minimal window first shown after %.1f ms\n", shell::process_age_ms());
    QTimer::singleShot(0, qApp, &QApplication::quit);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FirstShowWindow window;
  window.setFixedSize(300, 469);
  window.show();
  return app.exec();
}
