#include "shell/gui/application.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "shell/gui/qt_translations.h"
#include "shell/program_end.h"
#include "shell/session_state.h"

namespace shell {

namespace {

// Chinese text needs a CJK face for the whole application; without one every glyph is a box.
void use_cjk_font() {
  // Name the CJK families in order of preference and let the font system pick the first one
  // installed; listing every installed family first costs tens of milliseconds at start-up.
  // Windows' own Chinese UI face comes first there.
  QFont font;
#ifdef Q_OS_WIN
  font.setFamilies({QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Microsoft YaHei"),
                    QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
#else
  font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("Microsoft YaHei")});
#endif
  font.setPixelSize(12);
  QApplication::setFont(font);
}

// Lets the desktop match the windows to the package's menu entry and its icon.
void use_desktop_entry_name() { QGuiApplication::setDesktopFileName(QStringLiteral("rewrite-client")); }

void use_program_icon() { QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/app_icon.png"))); }

// Runs a call at the first turn of the event loop after the first window has shown, then
// leaves; until then it watches the application's events for that show.
class AfterFirstShow : public QObject {
 public:
  explicit AfterFirstShow(std::function<void()> call) : call_(std::move(call)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
      QCoreApplication::instance()->removeEventFilter(this);
      QTimer::singleShot(0, QCoreApplication::instance(), call_);
      deleteLater();
    }
    return false;
  }

 private:
  std::function<void()> call_;
};

}  // namespace

void apply_application_look() {
  use_cjk_font();
  use_program_icon();
  use_desktop_entry_name();
  install_qt_translations();
}

void run_application(int& argc, char** argv, const std::function<void()>& open_first_window) {
  QApplication app(argc, argv);
  use_cjk_font();
  QApplication::setQuitOnLastWindowClosed(true);
  use_desktop_entry_name();

  // The icon reaches windows already open, so it waits until the first window has shown:
  // reading it and making its sizes for the window system would otherwise come before.
  app.installEventFilter(new AfterFirstShow(&use_program_icon));
  // Qt's own texts are made when a menu or dialog opens, never for the first window's show.
  QTimer::singleShot(0, &app, &install_qt_translations);
  open_first_window();
  QApplication::exec();

  // The same end as end_program: clean-up once, then the process ends without running
  // destructors that a worker thread inside a request could still depend on.
  end_program();
}

}  // namespace shell
