// The batch window (批量改写): the files of the account's batch queue with their state, a line
// with what the rest will cost, and start, pause and stop. The run goes on a thread of its
// own and reports back along the window's return path; closing the window pauses it after
// the current request, and the queue keeps everything for the next time.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/session_state.h"
#include "workspace/batch/batch_queue.h"
#include "workspace/batch/batch_run.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace workspace {

class BatchFileModel;

class BatchWindow : public QWidget {
  Q_OBJECT
 public:
  // `account` (GBK) as signed in; `mode` the workspace's mode selection (0, 1, 2).
  BatchWindow(std::shared_ptr<shell::SessionState> session, std::string account, int mode, QWidget* parent = nullptr);
  ~BatchWindow() override;

  // Queues the files (read and checked on a worker; `files_added` follows).
  void add_files(const QStringList& paths);
  // Queues the folder's .txt files, its sub-folders' too when `include_subfolders`.
  void add_folder(const QString& folder, bool include_subfolders);
  void start();
  void pause();
  // Asks first; true when the writer said yes and the run is being stopped.
  bool stop();
  bool running() const { return running_; }
  void set_output_folder(const QString& folder);  // empty: beside each source
  void set_existing_output_choice(batch::ExistingOutput choice);

  // Test hook for the question about an output that is there already: when set, the
  // question is not shown and the script answers it.
  static void set_existing_output_script(std::function<batch::ExistingOutput(const QString& name)> script);

 signals:
  void files_added();
  // The run ended: finished, paused, stopped, refused or the queue unusable (RunEnd as int).
  void run_ended(int end);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class WindowBatchView;
  void reload();
  void show_files(std::vector<batch::QueuedFile> files);
  void refresh_summary();
  void refresh_buttons();
  void remove_selected();
  void clear_finished();
  void choose_files();
  void choose_folder();
  void choose_output_folder();
  void queue_paths(std::vector<std::filesystem::path> paths);
  void show_progress(long done, long left, std::chrono::milliseconds per_request);
  void show_part(long long file_id, int part, int total);
  void show_file(const batch::QueuedFile& file);
  void run_finished(const batch::RunOutcome& outcome, std::vector<batch::QueuedFile> files);
  batch::ExistingOutput ask_existing_output(const std::filesystem::path& path);

  std::shared_ptr<shell::SessionState> session_;
  std::string account_;
  int mode_ = 0;
  batch::BatchQueue queue_;
  std::filesystem::path output_folder_;
  std::shared_ptr<batch::BatchControls> controls_;
  bool running_ = false;
  int adding_ = 0;  // batches of files being read on a worker

  BatchFileModel* model_ = nullptr;
  QTableView* table_ = nullptr;
  QLabel* summary_ = nullptr;
  QLabel* mode_label_ = nullptr;
  QLabel* output_label_ = nullptr;
  QLabel* progress_label_ = nullptr;
  QLabel* status_ = nullptr;
  QProgressBar* batch_bar_ = nullptr;
  QProgressBar* file_bar_ = nullptr;
  QCheckBox* subfolders_ = nullptr;
  QComboBox* existing_ = nullptr;
  QPushButton* add_files_ = nullptr;
  QPushButton* add_folder_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* pause_ = nullptr;
  QPushButton* stop_ = nullptr;
};

// Asks "上次的批量改写还有 N 个文件未完成，是否继续？" when the account's queue has unfinished
// files; true when the writer wants to go on.
bool offer_unfinished_batch(const std::string& account);

}  // namespace workspace
