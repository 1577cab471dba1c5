// The program's conductor: the one place that knows the order of the start-up, which window
// follows which, and how the program ends. Windows only say what happened (signed in,
// update accepted, session over, the user closed); the conductor decides what comes next.
// Besides the application's rule that the program ends with its last window, it is the only
// caller of the orderly end and of the forced exit.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "updater/gui/update_check_flow.h"

namespace workspace {
class WorkspaceWindow;
}

namespace shell {

// What the conductor takes from outside. The program uses the defaults; tests put in their
// own update check and watch the endings instead of ending.
struct ConductorParts {
  std::function<updater::UpdateCheckResult()> check_for_update = updater::check_for_update;
  std::function<void()> end_program;  // default: the orderly end
  std::function<void()> force_exit;   // default: the forced exit
};

class Conductor : public QObject {
  Q_OBJECT
 public:
  explicit Conductor(ConductorParts parts = {});

  // The whole program: the login captcha starts on a worker while the windowing system
  // comes up, then the opening, then the message loop. Does not return.
  [[noreturn]] void run(int& argc, char** argv);

  // The opening, in order: the sign-in window (hidden) with its captcha and hint texts, the
  // update check, then the remembered account. The check decides whether the sign-in window
  // shows, the update window takes over, or the program ends.
  void open();

  // The hand-over after a sign-in: the workspace window for `user_name`, wired to the
  // program's endings, shown.
  workspace::WorkspaceWindow* open_workspace(const QString& user_name);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void open_update_window(const updater::UpdateManifest& manifest);

  ConductorParts parts_;
};

}  // namespace shell
