// The program's conductor: the one place that knows the order of the start-up, which window
// follows which, and how the program ends. Windows only say what happened (signed in,
// update accepted, session over, the user closed); the conductor decides what comes next.
// Besides the application's rule that the program ends with its last window, it is the only
// caller of the orderly end and of the forced exit.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "shell/session_state.h"
#include "shell/single_instance.h"
#include "updater/gui/update_check_flow.h"

namespace account {
class SignInWindow;
}
namespace workspace {
class WorkspaceWindow;
}

namespace app {

// What the conductor takes from outside. The program uses the defaults; tests put in their
// own update check and watch the endings instead of ending.
struct ConductorParts {
  // The update check in two halves: the network's answers, fetched on a worker, and what
  // follows from them (messages, the question), on the UI thread.
  std::function<updater::UpdateFacts()> fetch_update = updater::fetch_update_facts;
  std::function<updater::UpdateCheckResult(const updater::UpdateFacts&)> settle_update = updater::settle_update_check;
  std::function<void()> end_program;  // default: the orderly end
  std::function<void()> force_exit;   // default: the forced exit
};

class Conductor : public QObject {
  Q_OBJECT
 public:
  explicit Conductor(ConductorParts parts = {});

  // The whole program: the login captcha, then the update check's requests, start on a
  // worker while the windowing system comes up; then the opening (which takes their answers
  // in its own order), then the message loop. Does not return.
  [[noreturn]] void run(int& argc, char** argv);

  // The opening, in order: the sign-in window (hidden) with its captcha and hint texts, the
  // update check, then the remembered account. The check decides whether the sign-in window
  // shows, the update window takes over, or the program ends. Returns at once: the check
  // waits for the network on a worker (a small window says so when it takes longer than
  // half a second), and opening_finished() follows its end.
  void open();

  // Test hook: how long the check may take before the window saying so shows.
  static void set_checking_window_delay_for_testing(int ms);

  // The hand-over after a sign-in: the workspace window for `user_name`, wired to the
  // program's endings, shown.
  workspace::WorkspaceWindow* open_workspace(const QString& user_name);

  // The sign-in record that the conductor's windows share: the sign-in window fills it, the
  // workspace window's requests carry it, and the orderly end empties its texts.
  const std::shared_ptr<shell::SessionState>& session() const { return session_; }

 signals:
  // The opening has done all it does: the sign-in window shows with the remembered account
  // filled in, another window took over, or the program was told to end.
  void opening_finished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void finish_opening(account::SignInWindow* sign_in, const updater::UpdateFacts& facts);
  void open_update_window(const updater::UpdateManifest& manifest);

  // Brings the program's window to the front: a later copy asked for it.
  void show_to_later_copy();

  ConductorParts parts_;
  // The update check's answers, asked for at program start right after the login captcha's
  // reply; unset when the opening runs without run() (then it asks when it gets there).
  std::optional<std::shared_future<updater::UpdateFacts>> early_update_facts_;
  // Held while the program runs: the name later copies of the program find taken.
  std::unique_ptr<shell::FirstInstance> first_instance_;
  std::shared_ptr<shell::SessionState> session_ = std::make_shared<shell::SessionState>();
  QPointer<QWidget> checking_window_;
  bool checking_ = false;
};

}  // namespace app
