#include "updater/gui/update_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "shell/gui/message_box.h"
#include "shell/gui/qt_text.h"
#include "shell/gui/return_path.h"
#include "shell/gui/screen_fit.h"
#include "updater/current_version.h"
#include "updater/program_place.h"
#include "updater/progress_view.h"
#include "updater/swap_script.h"
#include "updater/update_ending.h"
#include "updater/update_messages.h"
#include "updater/verified_update.h"

namespace updater {
namespace {

QString qt(const char* utf8) { return QString::fromUtf8(utf8); }

// The countdown's pause, cut short when the user ends the program.
void wait_unless_stopped(std::chrono::milliseconds pause, const std::atomic<bool>& stop) {
  constexpr std::chrono::milliseconds kStep{20};
  for (std::chrono::milliseconds waited{0}; waited < pause && !stop; waited += kStep) std::this_thread::sleep_for(kStep);
}

}  // namespace

// What the window and its worker share. The worker never touches the widgets: it keeps the
// latest progress here and sends one update along the window's return path while none is
// pending, so a fast download cannot flood the window with calls.
struct UpdateWindow::WorkerState {
  std::mutex lock;
  DownloadProgress latest;
  bool update_pending = false;
  // Set when the user ends the program during the download: the worker stops, removes what
  // it downloaded and ends.
  std::atomic<bool> stop{false};
};

UpdateWindow::UpdateWindow(const UpdateManifest& manifest, QWidget* parent)
    : QWidget(parent, Qt::Window), manifest_(manifest) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(qt("更新日志"));
  build_controls();

  // As the window opens: only the notes, the version and the two buttons show.
  setFixedSize(kClientWidth, kOpeningClientHeight);
  shell::place_on_screen(this);
  version_label_->setText(version_label_->text() + QString::fromLatin1(current_version()));
  QString notes = shell::from_gbk(notes_to_show(manifest_.notes));
  notes.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  notes_->setPlainText(notes);

  connect(later_button_, &QPushButton::clicked, this, &QWidget::close);
  connect(update_button_, &QPushButton::clicked, this, &UpdateWindow::on_update_now);
}

void UpdateWindow::stop_download() {
  if (!state_) return;
  // The worker sees the stop within moments, even while no byte arrives, and removes the
  // part it downloaded before it ends; the program ends only after that.
  state_->stop = true;
  if (download_thread_.joinable()) download_thread_.join();
}

UpdateWindow::~UpdateWindow() {
  // The program ends with this window; a running download ends with the process.
  if (download_thread_.joinable()) download_thread_.detach();
}

void UpdateWindow::build_controls() {
  auto place = [this](QWidget* control, const char* name, int x, int y, int width, int height) {
    control->setParent(this);
    control->setObjectName(qt(name));
    control->setGeometry(x, y, width, height);
  };
  notes_ = new QPlainTextEdit;
  place(notes_, "超级编辑框1", 11, 8, 350, 176);
  version_label_ = new QLabel(qt("当前版本："));
  place(version_label_, "标签1", 12, 192, 92, 24);
  later_button_ = new QPushButton(qt("稍后更新"));
  place(later_button_, "按钮2", 185, 192, 80, 24);
  update_button_ = new QPushButton(qt("立即更新"));
  place(update_button_, "按钮1", 282, 192, 80, 24);
  progress_bar_ = new QProgressBar;
  place(progress_bar_, "进度条1", -2, 224, 378, 20);
  progress_bar_->setRange(0, kProgressBarMaximum);
  progress_bar_->setValue(0);
  progress_bar_->setTextVisible(false);
  percent_label_ = new QLabel(qt("已完成：0%"));
  place(percent_label_, "标签_已完成百分比", 17, 245, 240, 16);
  size_label_ = new QLabel(qt("0.00MB"));
  place(size_label_, "标签_总大小", 171, 245, 60, 16);
  speed_label_ = new QLabel(qt("0 KB/秒"));
  place(speed_label_, "标签_下载速度", 232, 247, 70, 13);
}

void UpdateWindow::on_update_now() {
  if (download_started_) return;
  download_started_ = true;
  // Disabled: no more input, and the close handler knows a download is running.
  setEnabled(false);
  setWindowTitle(qt("发现新版本，正在自动更新……"));
  setFixedSize(kClientWidth, kDownloadClientHeight);
  progress_bar_->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: rgb(0, 255, 0); }"));

  state_ = std::make_shared<WorkerState>();
  download_thread_ = std::thread(&UpdateWindow::update_worker, this, shell::ReturnPath(this), manifest_,
                                 program_place_to_update(), state_);
}

void UpdateWindow::update_worker(UpdateWindow* self, const shell::ReturnPath& window, const UpdateManifest& manifest,
                                 const ProgramPlace& place, const std::shared_ptr<WorkerState>& state) {
  auto report = [&](const DownloadProgress& progress) {
    std::lock_guard guard(state->lock);
    state->latest = progress;
    if (state->update_pending) return;
    state->update_pending = true;
    window.post([self] { self->show_download_progress(); });
  };
  DownloadLimits limits;
  limits.stop = &state->stop;
  // A failed or stopped download has removed its file.
  const VerifiedUpdate update = download_verified_update(manifest, place.folder, report, limits);
  if (state->stop) return;
  if (!update.ok) {
    window.post([self, message = update.message] { self->fail(message); });
    return;
  }
  // Calls along the path arrive in order: the last progress lands before the countdown.
  window.post([self] { self->show_countdown_start(); });
  count_down(
      [&](const std::string& caption) {
        window.post([self, caption = shell::from_gbk(caption)] { self->percent_label_->setText(caption); });
      },
      [&](std::chrono::milliseconds pause) { wait_unless_stopped(pause, state->stop); });
  if (state->stop) {
    std::error_code ignored;
    std::filesystem::remove(update.download_path, ignored);
    return;
  }
  const InstallerStart installer = start_installer(place.folder, place.file_name, this_process_id(), update.sha256_hex);
  if (!installer.started) {
    window.post([self, message = installer.message] { self->fail(message); });
    return;
  }
  window.post([self] { emit self->installer_started(); });
}

void UpdateWindow::show_download_progress() {
  DownloadProgress progress;
  {
    std::lock_guard guard(state_->lock);
    progress = state_->latest;
    state_->update_pending = false;
  }
  ++progress_updates_applied_;
  const ProgressView view = progress_view(progress);
  if (view.busy) {
    progress_bar_->setRange(0, 0);
  } else {
    progress_bar_->setRange(0, kProgressBarMaximum);
    progress_bar_->setValue(view.bar_position);
  }
  percent_label_->setText(shell::from_gbk(view.percent_caption));
  size_label_->setText(shell::from_gbk(view.size_caption));
  speed_label_->setText(shell::from_gbk(view.speed_caption));
}

void UpdateWindow::show_countdown_start() {
  show_download_progress();
  speed_label_->hide();
  size_label_->hide();
}

// The messages of the download are plain boxes: OK button, no icon.
void UpdateWindow::fail(const std::string& message) {
  shell::show_box(shell::BoxRequest{message, {}, shell::BoxButtons::Ok, shell::BoxIcon::None});
  emit update_failed();
}

void UpdateWindow::closeEvent(QCloseEvent* event) {
  if (download_started_) {
    const shell::BoxAnswer answer = shell::show_box(shell::BoxRequest{
        messages::quit_during_download(), messages::ask_caption(), shell::BoxButtons::OkCancel,
        shell::BoxIcon::Question});
    // OK ends the download and the program with it. Cancel keeps the window and the download.
    if (answer != shell::BoxAnswer::Ok) {
      event->ignore();
      return;
    }
    stop_download();
    emit quit_confirmed();
  }
  event->accept();
}

}  // namespace updater
