// The update window: the published notes, "later" and "update now", and while the download
// runs the progress row, the countdown and the hand-over to the replacement script. It never
// ends the program itself: it says what happened and the program's conductor ends it.
#pragma once

#include <QWidget>

#include <memory>
#include <string>
#include <thread>

#include "shell/gui/return_path.h"
#include "updater/manifest.h"
#include "updater/program_place.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace updater {

struct DownloadProgress;

// Client-area sizes. The window's outer size is 380 x 251 when it opens and 380 x 294 once the
// progress row shows; the client area is that less a classic frame of 8 x 31 pixels. Using the
// client numbers keeps the progress row hidden at the opening height on every platform,
// with or without a window frame.
inline constexpr int kFrameWidth = 8;
inline constexpr int kFrameHeight = 31;
inline constexpr int kClientWidth = 380 - kFrameWidth;
inline constexpr int kOpeningClientHeight = 251 - kFrameHeight;
inline constexpr int kDownloadClientHeight = 294 - kFrameHeight;

class UpdateWindow : public QWidget {
  Q_OBJECT

 public:
  explicit UpdateWindow(const UpdateManifest& manifest, QWidget* parent = nullptr);
  ~UpdateWindow() override;

  // Whether "update now" has started the download (the window is then disabled).
  bool download_running() const { return download_started_; }
  // How many progress reports reached the widgets (tests: reports are coalesced, so a fast
  // download updates the window far less often than it reports).
  int progress_updates_applied() const { return progress_updates_applied_; }

 signals:
  // The user closed the window during the download and confirmed: the program ends now.
  void quit_confirmed();
  // The download or its check failed and the user has read why: the program ends.
  void update_failed();
  // The replacement script runs and will end this program and start the new one.
  void installer_started();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct WorkerState;

  void build_controls();
  void on_update_now();
  // The download, its check, the countdown and the start of the replacement, on the
  // window's worker thread; it reaches the window only through `window`.
  static void update_worker(UpdateWindow* self, const shell::ReturnPath& window, const UpdateManifest& manifest,
                            const ProgramPlace& place, const std::shared_ptr<WorkerState>& state);
  void show_download_progress();
  void show_countdown_start();
  void fail(const std::string& message);
  // Stops a running download and waits until its worker has removed the file and ended.
  void stop_download();

  QPlainTextEdit* notes_ = nullptr;
  QLabel* version_label_ = nullptr;
  QPushButton* later_button_ = nullptr;
  QPushButton* update_button_ = nullptr;
  QProgressBar* progress_bar_ = nullptr;
  QLabel* percent_label_ = nullptr;
  QLabel* size_label_ = nullptr;
  QLabel* speed_label_ = nullptr;

  UpdateManifest manifest_;
  bool download_started_ = false;
  int progress_updates_applied_ = 0;
  std::shared_ptr<WorkerState> state_;
  std::thread download_thread_;
};

}  // namespace updater
