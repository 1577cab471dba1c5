#include "app/conductor.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <thread>

#include "account/captcha_request.h"
#include "account/gui/sign_in_window.h"
#include "app/program_start.h"
#include "shell/gui/application.h"
#include "shell/gui/font_warmup.h"
#include "shell/gui/picture_prefetch.h"
#include "shell/gui/return_path.h"
#include "shell/overridable_setting.h"
#include "shell/gui/qt_text.h"
#include "shell/install_kind.h"
#include "shell/program_end.h"
#include "shell/startup_clock.h"
#include "updater/gui/update_checking_window.h"
#include "updater/gui/update_window.h"
#include "updater/program_place.h"
#include "updater/update_ending.h"
#include "workspace/gui/batch_window.h"
#include "workspace/gui/workspace_window.h"

namespace app {

namespace {

using Outcome = updater::UpdateCheckResult::Outcome;

// The update check may take this long before a window says that it is running.
shell::OverridableSetting<int>& checking_window_delay() {
  static shell::OverridableSetting<int> setting{500};
  return setting;
}

}  // namespace

void Conductor::set_checking_window_delay_for_testing(int ms) { checking_window_delay().override_for_testing(ms); }

Conductor::Conductor(ConductorParts parts) : parts_(std::move(parts)) {
  if (!parts_.fetch_update) parts_.fetch_update = updater::fetch_update_facts;
  if (!parts_.settle_update) parts_.settle_update = updater::settle_update_check;
  if (!parts_.end_program) parts_.end_program = [] { shell::end_program(); };
  if (!parts_.force_exit) parts_.force_exit = [] { shell::force_exit(); };
}

void Conductor::run(int& argc, char** argv) {
  const bool new_instance = start_program(argc, argv);
  first_instance_ = claim_program_instance(new_instance, [path = shell::ReturnPath(this), self = this] {
    path.post([self] { self->show_to_later_copy(); });
  });
  // The font set-up, the opening's requests (the login captcha, then the update check) and
  // the first window's pictures overlap the start of the windowing system.
  shell::start_font_warmup();
  auto update_facts = std::make_shared<std::promise<updater::UpdateFacts>>();
  early_update_facts_ = update_facts->get_future().share();
  account::prefetch_login_captcha(session_, [update_facts, fetch = parts_.fetch_update] {
    try {
      update_facts->set_value(fetch());
    } catch (...) {
      update_facts->set_exception(std::current_exception());
    }
  });
  // The orderly end empties the session's texts; the record itself lives until the process
  // ends, as a worker still inside a request may touch its cookie strings until then.
  shell::register_cleanup([session = session_] { shell::release_session_texts(*session); });
  shell::prefetch_pictures(account::SignInWindow::first_show_pictures());
  shell::run_application(argc, argv, [this] { open(); });
}

void Conductor::show_to_later_copy() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
  }
}

void Conductor::open() {
  shell::startup_clock::mark(shell::startup_clock::Step::OpeningBegan);
  auto* sign_in = new account::SignInWindow(session_);
  if (shell::startup_clock::enabled()) sign_in->installEventFilter(this);
  connect(sign_in, &account::SignInWindow::close_requested, this, [this] { parts_.end_program(); });
  connect(sign_in, &account::SignInWindow::sign_in_unfinished, this, [this] { parts_.force_exit(); });
  connect(sign_in, &account::SignInWindow::signed_in, this, [this, sign_in](const QString& user_name) {
    open_workspace(user_name);
    sign_in->close_later();
  });

  sign_in->load_opening();
  shell::startup_clock::mark(shell::startup_clock::Step::CaptchaLoaded);
  // What an earlier update left behind (a download, a script, a kept copy) goes first. A
  // package-managed copy never updates itself, and its folder is the package manager's.
  if (shell::install_kind() == shell::InstallKind::Portable) {
    const updater::ProgramPlace own = updater::own_program_place();
    updater::remove_update_leftovers(own.folder, own.file_name);
  }
  // The check waits for the network on a worker; the screen says so if that takes long.
  checking_ = true;
  QTimer::singleShot(checking_window_delay().get(), this, [this] {
    if (!checking_) return;
    auto* window = new updater::UpdateCheckingWindow;
    checking_window_ = window;
    window->show_centred();
  });
  std::thread([fetch = parts_.fetch_update, early = early_update_facts_, conductor = shell::ReturnPath(this),
               self = this, window = QPointer<account::SignInWindow>(sign_in)] {
    const updater::UpdateFacts facts = early ? early->get() : fetch();
    conductor.post([self, window, facts] { self->finish_opening(window, facts); });
  }).detach();
}

void Conductor::finish_opening(account::SignInWindow* sign_in, const updater::UpdateFacts& facts) {
  checking_ = false;
  if (checking_window_) {
    checking_window_->hide();
    checking_window_->deleteLater();
  }
  shell::startup_clock::mark(shell::startup_clock::Step::UpdateChecked);
  if (sign_in == nullptr) return emit opening_finished();
  const updater::UpdateCheckResult check = parts_.settle_update(facts);
  switch (check.outcome) {
    case Outcome::Current:
      sign_in->show_centred();
      break;
    case Outcome::Accepted:
      open_update_window(check.update_manifest);
      break;
    case Outcome::Declined:
      parts_.force_exit();
      sign_in->close_later();
      return emit opening_finished();
    case Outcome::Offline:
    case Outcome::ManifestUnavailable:
      parts_.end_program();
      sign_in->close_later();
      return emit opening_finished();
  }
  // The remembered account is the opening's last step; the store answers later, and a
  // window the update window replaces closes only once it has its answer.
  const bool replaced = check.outcome == Outcome::Accepted;
  sign_in->fill_remembered_account([this, sign_in, replaced] {
    if (replaced) sign_in->close_later();
    emit opening_finished();
  });
}

workspace::WorkspaceWindow* Conductor::open_workspace(const QString& user_name) {
  auto* workspace_window = new workspace::WorkspaceWindow(session_);
  connect(workspace_window, &workspace::WorkspaceWindow::close_requested, this, [this] { parts_.end_program(); });
  connect(workspace_window, &workspace::WorkspaceWindow::session_over, this, [this] { parts_.force_exit(); });
  workspace_window->set_user_name(shell::to_gbk(user_name));
  workspace_window->show();
  // A batch the account left unfinished (a crash, a power cut, the program ended) is offered
  // once the workspace is up; going on sends only the parts without a stored result.
  QTimer::singleShot(0, workspace_window, [workspace_window, account = shell::to_gbk(user_name)] {
    if (workspace::offer_unfinished_batch(account)) workspace_window->open_batch(true);
  });
  return workspace_window;
}

void Conductor::open_update_window(const updater::UpdateManifest& manifest) {
  auto* window = new updater::UpdateWindow(manifest);
  connect(window, &updater::UpdateWindow::quit_confirmed, this, [this] { parts_.end_program(); });
  connect(window, &updater::UpdateWindow::update_failed, this, [this] { parts_.end_program(); });
  // The replacement script ends this program; should it be slower, the program ends itself.
  connect(window, &updater::UpdateWindow::installer_started, this, [this] {
    QTimer::singleShot(updater::kInstallerGrace, this, [this] { parts_.end_program(); });
  });
  window->show();
}

bool Conductor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) shell::startup_clock::report_first_show();
  return QObject::eventFilter(watched, event);
}

}  // namespace app
