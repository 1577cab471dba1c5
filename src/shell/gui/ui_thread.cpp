#include "shell/gui/ui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace shell {

namespace {

bool on_ui_thread(const QCoreApplication* app) {
  return app == nullptr || QThread::currentThread() == app->thread();
}

}  // namespace

void run_on_ui_thread_blocking(const std::function<void()>& fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (on_ui_thread(app)) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(app, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

void post_to_ui_thread(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

}  // namespace shell
