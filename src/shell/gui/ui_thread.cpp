/*
 * Sends calls to the UI thread along a ReturnPath to the current QCoreApplication, kept in one
 * static under a mutex. Without an application, both functions run fn on the calling thread.
 */
#include "shell/gui/ui_thread.h"

#include <QCoreApplication>
#include <mutex>
#include <optional>

#include "shell/gui/return_path.h"

namespace shell {

namespace {

// The path to the application object, made again if the application was replaced.
ReturnPath application_path() {
  static std::mutex lock;
  static QCoreApplication* made_for = nullptr;
  static std::optional<ReturnPath> path;
  std::lock_guard guard(lock);
  QCoreApplication* app = QCoreApplication::instance();
  // Made again when there is none yet, when the application object changed, or when the old one
  // was destroyed.
  if (!path || made_for != app || !path->open()) {
    path.emplace(app);
    made_for = app;
  }
  return *path;
}

}  // namespace

void run_on_ui_thread_blocking(const std::function<void()>& fn) {
  if (QCoreApplication::instance() == nullptr) {
    fn();
    return;
  }
  // If the application goes before fn runs, fn is dropped and this still returns.
  application_path().call(fn);
}

void post_to_ui_thread(std::function<void()> fn) {
  if (QCoreApplication::instance() == nullptr) {
    fn();
    return;
  }
  application_path().post(std::move(fn));
}

}  // namespace shell
