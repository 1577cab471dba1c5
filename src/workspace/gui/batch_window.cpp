/*
 * Builds the batch window and moves file reading and the batch run off the UI thread. Added paths
 * (from the buttons, the dialogs or a drop) are expanded to .txt files. A detached thread then
 * prepares them, adds them through its own queue connection, reads the account's list and posts it
 * back; adding_ counts these workers, and start waits for them. start claims the process-wide run
 * flag, makes fresh controls and runs run_batch on a detached thread. A WindowBatchView posts its
 * reports to the window, and run_finished later shows the final list. Pause and stop only set
 * flags in the shared controls.
 */
#include "workspace/gui/batch_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <thread>

#include "shell/code_pages.h"
#include "shell/gui/message_box.h"
#include "shell/gui/qt_text.h"
#include "shell/gui/return_path.h"
#include "shell/gui/screen_fit.h"
#include "workspace/article_rules.h"
#include "workspace/batch/batch_captions.h"
#include "workspace/batch/file_preparation.h"
#include "workspace/history_store.h"
#include "workspace/gui/batch_file_model.h"

namespace workspace {

namespace {

// One script, held in a function-local static, serves every window; while the function is empty,
// the real dialog is shown.
std::function<batch::ExistingOutput(const QString&)>& existing_output_script() {
  static std::function<batch::ExistingOutput(const QString&)> script;
  return script;
}

QString utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// On Windows the path is built from UTF-16. Elsewhere it is built from QFile::encodeName's bytes,
// so a name that is not valid UTF-8 still reaches the same file.
std::filesystem::path path_of(const QString& local) {
  const std::u16string wide = local.toStdU16String();
#ifdef _WIN32
  return std::filesystem::path(wide);
#else
  const QByteArray bytes = QFile::encodeName(local);  // the file system's own bytes
  return std::filesystem::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
#endif
}

QString display_path(const std::filesystem::path& path) { return utf8(batch::stored_path(path)); }

// Selection 1 is V2 and 2 is V3; 0 and any other value show as V1.
QString mode_name(int mode) {
  switch (mode) {
    case 1: return QStringLiteral("V2");
    case 2: return QStringLiteral("V3");
    default: return QStringLiteral("V1");
  }
}

bool is_txt(const std::filesystem::path& path) {
  const std::u8string u8 = path.extension().u8string();  // any name, whatever the code page
  // The extension is lower-cased byte by byte, so "NOTES.TXT" and "notes.Txt" both count.
  std::string extension(u8.begin(), u8.end());
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".txt";
}

// The .txt files of a folder (and its sub-folders when asked), by name.
std::vector<std::filesystem::path> text_files_in(const std::filesystem::path& folder, bool include_subfolders) {
  std::vector<std::filesystem::path> found;
  // An error while opening or advancing ends the walk silently and keeps what was found so far; an
  // entry whose type cannot be read counts as not a file.
  std::error_code error;
  auto take = [&](const std::filesystem::directory_entry& entry) {
    std::error_code ignored;
    if (entry.is_regular_file(ignored) && is_txt(entry.path())) found.push_back(entry.path());
  };
  if (include_subfolders) {
    for (auto it = std::filesystem::recursive_directory_iterator(
             folder, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
      take(*it);
  } else {
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
      take(*it);
  }
  // Sorted by path, compared element by element, so the queue order does not depend on the order
  // the directory listing returned.
  std::sort(found.begin(), found.end());
  return found;
}

// One run at a time in the process: a window closed mid-run lets its run finish the request
// in flight, and a new window must not start a second run on the same queue meanwhile.
std::atomic<bool>& run_active() {
  static std::atomic<bool> active{false};
  return active;
}

// QProgressBar::setValue paints the bar there and then; held off, it asks for a paint with
// the window's next one instead, so a run's many small steps never stall the UI thread.
void set_bar(QProgressBar* bar, int value, int maximum) {
  bar->setUpdatesEnabled(false);
  bar->setRange(0, maximum);
  bar->setValue(value);
  bar->setUpdatesEnabled(true);
}

QPushButton* button(const char* name, const char* caption, QWidget* parent) {
  auto* made = new QPushButton(QString::fromUtf8(caption), parent);
  // The object name lets tests and style rules find the button.
  made->setObjectName(QString::fromUtf8(name));
  return made;
}

}  // namespace

// The run's reports, posted to the window from the run's thread; dropped once it is gone.
class WindowBatchView : public batch::BatchView {
 public:
  WindowBatchView(BatchWindow* window, shell::ReturnPath back) : window_(window), back_(std::move(back)) {}
  void part_started(long long file_id, int part, int total) override {
    // Each report copies its values into the posted closure, because the run's thread moves on
    // without waiting.
    back_.post([w = window_, file_id, part, total] { w->show_part(file_id, part, total); });
  }
  void file_changed(const batch::QueuedFile& file) override {
    back_.post([w = window_, file] { w->show_file(file); });
  }
  void progress(long done, long left, std::chrono::milliseconds per_request) override {
    back_.post([w = window_, done, left, per_request] { w->show_progress(done, left, per_request); });
  }
  batch::ExistingOutput existing_output(const std::filesystem::path& path) override {
    // Skip stays the answer if the call never runs the question.
    batch::ExistingOutput answer = batch::ExistingOutput::Skip;
    // The run's thread waits here until the window has answered on the UI thread.
    back_.call([&] { answer = window_->ask_existing_output(path); });
    return answer;
  }

 private:
  BatchWindow* window_;
  shell::ReturnPath back_;
};

BatchWindow::BatchWindow(std::shared_ptr<shell::SessionState> session, std::string account, int mode, QWidget* parent)
    : QWidget(parent, Qt::Window),
      session_(std::move(session)),
      account_(std::move(account)),
      mode_(mode),
      queue_(batch::batch_queue_path()) {
  setObjectName(QStringLiteral("BatchWindow"));
  setWindowTitle(QStringLiteral("批量改写"));
  // Closing deletes the window, and the destructor then pauses any run still going.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(900, 600);
  shell::place_on_screen(this);

  add_files_ = button("batch_add_files", "添加文件…", this);
  add_folder_ = button("batch_add_folder", "添加文件夹…", this);
  subfolders_ = new QCheckBox(QStringLiteral("包含子文件夹"), this);
  subfolders_->setObjectName(QStringLiteral("batch_subfolders"));
  remove_ = button("batch_remove", "移除", this);
  clear_ = button("batch_clear_finished", "清除已完成", this);
  auto* top = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{add_files_, add_folder_, subfolders_, remove_, clear_})
    top->addWidget(w);
  top->addStretch(1);
  // A null session counts as not VIP; the label shows the mode allowed_mode grants, while the run
  // is handed mode_ as given.
  const bool is_vip = session_ && session_->is_vip.load() == 1;
  mode_label_ = new QLabel(QStringLiteral("模式：%1").arg(mode_name(allowed_mode(mode_, is_vip).mode)), this);
  mode_label_->setObjectName(QStringLiteral("batch_mode"));
  top->addWidget(mode_label_);

  model_ = new BatchFileModel(this);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("batch_files"));
  table_->setAccessibleName(QStringLiteral("批量改写的文件"));
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(22);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setColumnWidth(BatchFileModel::Name, 220);
  table_->setColumnWidth(BatchFileModel::Chars, 70);
  table_->setColumnWidth(BatchFileModel::Parts, 50);
  table_->setColumnWidth(BatchFileModel::State, 260);
  table_->setAcceptDrops(true);
  table_->viewport()->setAcceptDrops(true);
  // Drops land on the viewport, so its events pass through eventFilter below.
  table_->viewport()->installEventFilter(this);

  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("batch_summary"));

  output_label_ = new QLabel(QStringLiteral("输出到：源文件旁"), this);
  output_label_->setObjectName(QStringLiteral("batch_output_folder"));
  auto* choose_output = button("batch_choose_output", "选择输出文件夹…", this);
  auto* beside_source = button("batch_output_beside", "源文件旁", this);
  existing_ = new QComboBox(this);
  existing_->setObjectName(QStringLiteral("batch_existing_output"));
  existing_->setAccessibleName(QStringLiteral("已有同名输出文件时"));
  // The order of these items must match the values of ExistingOutput: start and
  // set_existing_output_choice cast between the index and the enum.
  existing_->addItems({QStringLiteral("询问"), QStringLiteral("覆盖"), QStringLiteral("跳过"),
                       QStringLiteral("另存为 _改写(2).txt")});
  auto* output_row = new QHBoxLayout;
  output_row->addWidget(output_label_, 1);
  output_row->addWidget(choose_output);
  output_row->addWidget(beside_source);
  output_row->addWidget(new QLabel(QStringLiteral("已有同名输出文件时："), this));
  output_row->addWidget(existing_);

  batch_bar_ = new QProgressBar(this);
  batch_bar_->setObjectName(QStringLiteral("batch_progress"));
  batch_bar_->setAccessibleName(QStringLiteral("全部进度"));
  batch_bar_->setFormat(QStringLiteral("全部 %v/%m"));
  file_bar_ = new QProgressBar(this);
  file_bar_->setObjectName(QStringLiteral("batch_file_progress"));
  file_bar_->setAccessibleName(QStringLiteral("当前文件进度"));
  file_bar_->setFormat(QStringLiteral("当前文件 %v/%m 段"));
  progress_label_ = new QLabel(this);
  progress_label_->setObjectName(QStringLiteral("batch_progress_caption"));
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("batch_status"));

  start_ = button("batch_start", "开始", this);
  pause_ = button("batch_pause", "暂停", this);
  stop_ = button("batch_stop", "停止", this);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(status_, 1);
  bottom->addWidget(start_);
  bottom->addWidget(pause_);
  bottom->addWidget(stop_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(table_, 1);
  layout->addWidget(summary_);
  layout->addLayout(output_row);
  layout->addWidget(batch_bar_);
  layout->addWidget(file_bar_);
  layout->addWidget(progress_label_);
  layout->addLayout(bottom);

  connect(add_files_, &QPushButton::clicked, this, &BatchWindow::choose_files);
  connect(add_folder_, &QPushButton::clicked, this, &BatchWindow::choose_folder);
  connect(remove_, &QPushButton::clicked, this, &BatchWindow::remove_selected);
  connect(clear_, &QPushButton::clicked, this, &BatchWindow::clear_finished);
  connect(choose_output, &QPushButton::clicked, this, &BatchWindow::choose_output_folder);
  connect(beside_source, &QPushButton::clicked, this, [this] { set_output_folder({}); });
  connect(start_, &QPushButton::clicked, this, &BatchWindow::start);
  connect(pause_, &QPushButton::clicked, this, &BatchWindow::pause);
  connect(stop_, &QPushButton::clicked, this, [this] { stop(); });

  // The list is loaded last, because show_files needs the summary label and every button to exist.
  reload();
}

BatchWindow::~BatchWindow() {
  // A run still going finishes its request and stops; the queue keeps the rest.
  if (controls_) controls_->pause.store(true);
}

void BatchWindow::set_existing_output_script(std::function<batch::ExistingOutput(const QString&)> script) {
  existing_output_script() = std::move(script);
}

void BatchWindow::reload() { show_files(queue_.files(account_)); }

void BatchWindow::show_files(std::vector<batch::QueuedFile> files) {
  model_->reset_files(std::move(files));
  refresh_summary();
  refresh_buttons();
}

void BatchWindow::refresh_summary() { summary_->setText(utf8(batch::summary_caption(model_->files()))); }

void BatchWindow::refresh_buttons() {
  // Start needs no run, at least one unfinished file and no worker still adding files. Remove and
  // Clear are locked during a run because the run works on the same queue.
  const bool any_unfinished = std::any_of(model_->files().begin(), model_->files().end(),
                                          [](const batch::QueuedFile& f) { return batch::unfinished(f.state); });
  start_->setEnabled(!running_ && any_unfinished && adding_ == 0);
  // Pause is disabled once a pause has been asked for.
  pause_->setEnabled(running_ && !(controls_ && controls_->pause.load()));
  stop_->setEnabled(running_);
  remove_->setEnabled(!running_);
  clear_->setEnabled(!running_);
}

void BatchWindow::add_files(const QStringList& paths) {
  std::vector<std::filesystem::path> files;
  for (const QString& path : paths) {
    const std::filesystem::path p = path_of(path);
    std::error_code error;
    // A path whose type cannot be read is queued as a file; paths that are not folders are queued
    // as given, without the .txt filter.
    if (std::filesystem::is_directory(p, error)) {
      const std::vector<std::filesystem::path> inside = text_files_in(p, subfolders_->isChecked());
      files.insert(files.end(), inside.begin(), inside.end());
    } else {
      files.push_back(p);
    }
  }
  queue_paths(std::move(files));
}

void BatchWindow::add_folder(const QString& folder, bool include_subfolders) {
  queue_paths(text_files_in(path_of(folder), include_subfolders));
}

void BatchWindow::queue_paths(std::vector<std::filesystem::path> paths) {
  // adding_ rises before the worker starts and falls only in the posted closure, so Start stays
  // disabled for the whole read.
  ++adding_;
  refresh_buttons();
  status_->setText(QStringLiteral("正在读取 %1 个文件…").arg(paths.size()));
  // Reading and checking thousands of files takes long enough to freeze the list.
  std::thread([paths = std::move(paths), account = account_, folder = output_folder_, back = shell::ReturnPath(this),
               this] {
    std::vector<std::pair<batch::QueuedFile, std::vector<std::string>>> prepared;
    prepared.reserve(paths.size());
    for (const std::filesystem::path& path : paths) {
      batch::PreparedFile file = batch::prepare_file(path, account, folder);
      prepared.emplace_back(std::move(file.entry), std::move(file.parts));
    }
    batch::BatchQueue queue(batch::batch_queue_path());
    // An empty list counts as added, so no error is shown; otherwise add_all must return
    // something.
    const bool added = paths.empty() || !queue.add_all(prepared).empty();
    // The list is read here too: thousands of rows read on the UI thread would freeze it.
    std::vector<batch::QueuedFile> files = queue.files(account);
    back.post([this, added, files = std::move(files)]() mutable {
      --adding_;
      // A successful add clears the status line.
      status_->setText(added ? QString() : QStringLiteral("无法写入批量改写的队列文件"));
      show_files(std::move(files));
      emit files_added();
    });
  }).detach();
}

void BatchWindow::remove_selected() {
  if (running_) return;
  const QModelIndexList rows = table_->selectionModel()->selectedRows();
  // Each selected row is removed from the queue by its id; the list is then read back rather than
  // edited row by row.
  for (const QModelIndex& row : rows) queue_.remove(model_->id_at(row.row()));
  reload();
}

void BatchWindow::clear_finished() {
  if (running_) return;
  queue_.clear_finished(account_);
  reload();
}

void BatchWindow::choose_files() {
  const QStringList files = QFileDialog::getOpenFileNames(this, QStringLiteral("添加文件"), QString(),
                                                          QStringLiteral("文本文件 (*.txt);;所有文件 (*)"));
  if (!files.isEmpty()) add_files(files);
}

void BatchWindow::choose_folder() {
  const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("添加文件夹"));
  if (!folder.isEmpty()) add_folder(folder, subfolders_->isChecked());
}

void BatchWindow::choose_output_folder() {
  const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("选择输出文件夹"));
  if (!folder.isEmpty()) set_output_folder(folder);
}

void BatchWindow::set_output_folder(const QString& folder) {
  // An empty folder becomes an empty path, which stands for "beside each source".
  output_folder_ = folder.isEmpty() ? std::filesystem::path() : path_of(folder);
  output_label_->setText(folder.isEmpty() ? QStringLiteral("输出到：源文件旁")
                                          : QStringLiteral("输出到：%1（之后添加的文件）").arg(QDir::toNativeSeparators(folder)));
}

void BatchWindow::set_existing_output_choice(batch::ExistingOutput choice) {
  existing_->setCurrentIndex(static_cast<int>(choice));
}

void BatchWindow::start() {
  // A session is required because the run's thread dereferences it.
  if (running_ || adding_ > 0 || !session_) return;
  // exchange returns the previous value, so true means another run, perhaps from a closed window,
  // has not yet returned from run_batch.
  if (run_active().exchange(true)) {
    status_->setText(QStringLiteral("上一次的批量改写正在结束当前请求，请稍后再开始"));
    return;
  }
  // Fresh controls for each run, so a pause or stop flag from the last run cannot end this one at
  // once.
  controls_ = std::make_shared<batch::BatchControls>();
  running_ = true;
  status_->setText(QStringLiteral("正在改写…"));
  refresh_buttons();
  batch::BatchSettings settings;
  settings.account = account_;
  settings.mode = mode_;
  settings.on_existing = static_cast<batch::ExistingOutput>(existing_->currentIndex());
  // The thread opens its own queue and history store and owns the settings, controls and view it
  // was given.
  std::thread([session = session_, settings, controls = controls_, view = WindowBatchView(this, shell::ReturnPath(this)),
               back = shell::ReturnPath(this), this]() mutable {
    batch::BatchQueue queue(batch::batch_queue_path());
    HistoryStore history(history_store_path());
    const batch::RunOutcome outcome = batch::run_batch(queue, &history, *session, settings, *controls, view);
    // The flag is released on the worker as soon as run_batch returns, even when the window is
    // gone, so a new window can start.
    run_active().store(false);
    std::vector<batch::QueuedFile> files = queue.files(settings.account);
    back.post([this, outcome, files = std::move(files)]() mutable { run_finished(outcome, std::move(files)); });
  }).detach();
}

void BatchWindow::pause() {
  if (!running_ || !controls_) return;
  // Only a flag: the run finishes the request it is sending before it pauses.
  controls_->pause.store(true);
  status_->setText(QStringLiteral("当前请求完成后暂停…"));
  refresh_buttons();
}

bool BatchWindow::stop() {
  if (!running_ || !controls_) return false;
  shell::BoxRequest question;
  question.text = text::gbk("停止批量改写吗？正在等待的请求可能已经扣除积分，它的结果不会保存，继续时会重新发送。");
  question.buttons = shell::BoxButtons::YesNo;
  question.icon = shell::BoxIcon::Question;
  // Any answer but Yes leaves the run going and returns false.
  if (shell::show_box(question) != shell::BoxAnswer::Yes) return false;
  controls_->stop.store(true);
  status_->setText(QStringLiteral("正在停止…"));
  refresh_buttons();
  return true;
}

void BatchWindow::show_progress(long done, long left, std::chrono::milliseconds per_request) {
  // The maximum is at least 1, so with 0 done and 0 left the bar shows 0/1 instead of
  // QProgressBar's busy indicator for a 0..0 range.
  set_bar(batch_bar_, static_cast<int>(done), static_cast<int>(std::max(1L, done + left)));
  progress_label_->setText(utf8(batch::progress_caption(done, left, per_request)));
}

void BatchWindow::show_part(long long file_id, int part, int total) {
  model_->set_current_part(file_id, part);
  // part is 1-based and counts the part now being sent, so part 3 of 5 shows 2 of 5 done.
  set_bar(file_bar_, part - 1, total);
}

void BatchWindow::show_file(const batch::QueuedFile& file) {
  model_->update_file(file);
  // A finished file fills its bar to the last maximum set by show_part.
  if (file.state == batch::FileState::Done) set_bar(file_bar_, file_bar_->maximum(), file_bar_->maximum());
  refresh_summary();
}

void BatchWindow::run_finished(const batch::RunOutcome& outcome, std::vector<batch::QueuedFile> files) {
  running_ = false;
  // The final list was read on the run's thread, so the queue is not read again here.
  show_files(std::move(files));
  switch (outcome.end) {
    case batch::RunEnd::Finished: status_->setText(QStringLiteral("批量改写已完成")); break;
    case batch::RunEnd::Paused: status_->setText(QStringLiteral("已暂停，点“开始”继续")); break;
    case batch::RunEnd::Stopped: status_->setText(QStringLiteral("已停止，点“开始”继续")); break;
    case batch::RunEnd::Refused:
      status_->setText(QStringLiteral("积分不足，批量改写已暂停"));
      // The refusal text from the run (GBK) is shown with a line on how to go on.
      shell::info_box(outcome.message + text::gbk("\r\n批量改写已暂停，充值后点“开始”继续。"));
      break;
    case batch::RunEnd::QueueUnusable: status_->setText(shell::from_gbk(outcome.message)); break;
  }
  // Controls are dropped so a later close or destruction does not set flags on a run that has
  // ended.
  controls_.reset();
  refresh_buttons();
  emit run_ended(static_cast<int>(outcome.end));
}

batch::ExistingOutput BatchWindow::ask_existing_output(const std::filesystem::path& path) {
  // Only the file name is shown, and a test script, when set, answers in place of the dialog.
  const QString name = display_path(path.filename());
  if (existing_output_script()) return existing_output_script()(name);
  QMessageBox box(QMessageBox::Question, QStringLiteral("批量改写"),
                  QStringLiteral("输出文件“%1”已存在。").arg(name), QMessageBox::NoButton, this);
  QPushButton* overwrite = box.addButton(QStringLiteral("覆盖"), QMessageBox::AcceptRole);
  QPushButton* skip = box.addButton(QStringLiteral("跳过"), QMessageBox::RejectRole);
  QPushButton* numbered = box.addButton(QStringLiteral("另存为 …_改写(2).txt"), QMessageBox::ActionRole);
  box.setDefaultButton(skip);
  // Closing the box without a button falls through to Skip, the default.
  box.exec();
  if (box.clickedButton() == overwrite) return batch::ExistingOutput::Overwrite;
  if (box.clickedButton() == numbered) return batch::ExistingOutput::SaveNumbered;
  return batch::ExistingOutput::Skip;
}

void BatchWindow::closeEvent(QCloseEvent* event) {
  // Closing asks the run to pause after its current request; the queue keeps the rest for the next
  // window.
  if (controls_) controls_->pause.store(true);
  QWidget::closeEvent(event);
}

bool BatchWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_->viewport()) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDropEvent*>(event);
      // Only drags that carry URLs are accepted; others go on to the default handling.
      if (drag->mimeData()->hasUrls()) {
        drag->acceptProposedAction();
        return true;
      }
    }
    if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      QStringList paths;
      for (const QUrl& url : drop->mimeData()->urls()) {
        // Only local files are taken from a drop; other URLs are ignored.
        if (url.isLocalFile()) paths << url.toLocalFile();
      }
      if (!paths.isEmpty()) add_files(paths);
      drop->acceptProposedAction();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool offer_unfinished_batch(const std::string& account) {
  // No queue file: no batch was ever queued here, and none is made just to ask.
  std::error_code error;
  if (!std::filesystem::exists(path_of(QString::fromStdString(batch::batch_queue_path())), error)) return false;
  // The queue is opened only once its file is known to exist.
  batch::BatchQueue queue(batch::batch_queue_path());
  const int left = queue.unfinished_count(account);
  if (left == 0) return false;
  shell::BoxRequest question;
  question.text = batch::unfinished_offer(left);
  // The offer text comes back as UTF-8, not GBK, and the flag tells the box so.
  question.text_is_utf8 = true;
  question.buttons = shell::BoxButtons::YesNo;
  question.icon = shell::BoxIcon::Question;
  return shell::show_box(question) == shell::BoxAnswer::Yes;
}

}  // namespace workspace
