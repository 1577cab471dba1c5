/*
 * A window listing one account's history entries page by page, with a delayed search, the chosen
 * entry's two texts with their changes marked, and actions on that entry. Lists go through
 * HistoryService with a ReturnPath to this window; each request carries a number from query_, and
 * show_entries drops any answer but the newest, so a slow earlier search cannot overwrite a later
 * one. Choosing a row fills the boxes and starts a detached thread that compares the texts; its
 * answer is posted back and used only if shown_entry_ still matches. Deletions also go through the
 * service, and reload the first page when done.
 */
#include "workspace/gui/history_window.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <thread>

#include "shell/code_pages.h"
#include "shell/gui/message_box.h"
#include "shell/gui/qt_text.h"
#include "shell/gui/return_path.h"
#include "shell/gui/screen_fit.h"
#include "workspace/gui/change_marks.h"
#include "workspace/gui/history_service.h"
#include "workspace/rewrite_changes.h"

namespace workspace {

namespace {

// Modes 1 and 2 have their own names; every other value, 0 or unknown, shows as V1.
QString mode_name(int mode) {
  switch (mode) {
    case 1: return QStringLiteral("V2");
    case 2: return QStringLiteral("V3");
    default: return QStringLiteral("V1");
  }
}

// fromMSecsSinceEpoch gives local time here; the minute is the finest unit shown.
QString when(long long time_ms) {
  return QDateTime::fromMSecsSinceEpoch(time_ms).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// A row shows the time, the mode and the start of the before text, with whitespace runs collapsed
// and the text cut to 28 characters plus an ellipsis.
QString list_line(const HistoryEntry& entry) {
  QString opening = shell::from_gbk_for_box(entry.before).simplified();
  if (opening.size() > 28) opening = opening.left(28) + QChar(0x2026);
  return QStringLiteral("%1  %2  %3").arg(when(entry.time_ms), mode_name(entry.mode), opening);
}

QPushButton* button(const char* name, const char* caption, QWidget* parent) {
  auto* made = new QPushButton(QString::fromUtf8(caption), parent);
  made->setObjectName(QString::fromUtf8(name));
  return made;
}

// The boxes are read-only because they show a stored entry; the spoken name becomes their
// accessible name.
QPlainTextEdit* text_box(const char* name, const char* spoken, QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setAccessibleName(QString::fromUtf8(spoken));
  box->setReadOnly(true);
  return box;
}

}  // namespace

HistoryWindow::HistoryWindow(std::string account, std::function<void(const HistoryEntry&)> put_back, QWidget* parent)
    : QWidget(parent, Qt::Window), account_(std::move(account)), put_back_(std::move(put_back)) {
  setObjectName(QStringLiteral("HistoryWindow"));
  setWindowTitle(QStringLiteral("历史记录"));
  // The window frees itself on close, Escape included; answers still posted to it through its
  // ReturnPath are dropped once it is gone.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(820, 560);
  shell::place_on_screen(this);

  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("history_search"));
  search_->setPlaceholderText(QStringLiteral("搜索改写前后的文字"));
  search_->setClearButtonEnabled(true);
  search_->setAccessibleName(QStringLiteral("搜索历史记录"));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("history_list"));
  list_->setAccessibleName(QStringLiteral("改写记录"));
  more_ = button("history_more", "显示更多", this);
  damaged_label_ = new QLabel(this);
  damaged_label_->setObjectName(QStringLiteral("history_damaged"));
  damaged_label_->setTextFormat(Qt::PlainText);
  damaged_label_->setStyleSheet(QStringLiteral("color: #B45309;"));
  damaged_label_->hide();
  details_ = new QLabel(this);
  details_->setObjectName(QStringLiteral("history_details"));
  details_->setTextFormat(Qt::PlainText);
  before_ = text_box("history_before", "重写之前", this);
  after_ = text_box("history_after", "重写之后", this);
  // The marks are parented to the window, so they live as long as the two boxes they filter.
  marks_ = new ChangeMarks(before_, after_, this);
  restore_ = button("history_restore", "放回工作区", this);
  copy_ = button("history_copy", "复制结果", this);
  delete_ = button("history_delete", "删除", this);
  delete_all_ = button("history_delete_all", "全部删除", this);

  auto* left = new QVBoxLayout;
  left->addWidget(search_);
  left->addWidget(list_, 1);
  left->addWidget(damaged_label_);
  left->addWidget(more_);
  auto* actions = new QHBoxLayout;
  for (QPushButton* action : {restore_, copy_, delete_}) actions->addWidget(action);
  actions->addStretch(1);
  actions->addWidget(delete_all_);
  auto* right = new QVBoxLayout;
  right->addWidget(details_);
  right->addWidget(new QLabel(QStringLiteral("重写之前"), this));
  right->addWidget(before_, 1);
  right->addWidget(new QLabel(QStringLiteral("重写之后"), this));
  right->addWidget(after_, 1);
  right->addLayout(actions);
  auto* columns = new QHBoxLayout(this);
  columns->addLayout(left, 2);
  columns->addLayout(right, 3);

  // A search runs once the typing pauses: a search that matches nothing reads every entry.
  auto* search_pause = new QTimer(this);
  // Each keystroke restarts the single-shot timer, so only the text that stands after a 150 ms
  // pause triggers reload.
  search_pause->setSingleShot(true);
  search_pause->setInterval(kSearchPauseMs);
  connect(search_, &QLineEdit::textChanged, search_pause, qOverload<>(&QTimer::start));
  connect(search_pause, &QTimer::timeout, this, &HistoryWindow::reload);
  connect(list_, &QListWidget::currentRowChanged, this, &HistoryWindow::show_selected);
  connect(more_, &QPushButton::clicked, this, [this] { load_page(true); });
  connect(restore_, &QPushButton::clicked, this, &HistoryWindow::put_back_selected);
  // A row puts its entry back as the button does: double-clicked, or Enter on the list.
  connect(list_, &QListWidget::itemActivated, this, &HistoryWindow::put_back_selected);
  connect(copy_, &QPushButton::clicked, this, &HistoryWindow::copy_selected);
  connect(delete_, &QPushButton::clicked, this, &HistoryWindow::delete_selected);
  connect(delete_all_, &QPushButton::clicked, this, &HistoryWindow::delete_all);
  auto* close_key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close_key, &QShortcut::activated, this, &QWidget::close);

  // Sets up the empty state (disabled buttons, the no-records line) before the first page arrives
  // from the worker.
  show_selected();
  reload();
}

void HistoryWindow::reload() { load_page(false); }

void HistoryWindow::load_page(bool append) {
  // Each request takes a new number, so an earlier answer still on its way is dropped. Appending
  // starts at the count already held, and one extra entry is asked for to learn whether more
  // exist: with 50 shown, Show more asks for 51 from offset 50.
  const int query = ++query_;
  const int offset = append ? static_cast<int>(entries_.size()) : 0;
  HistoryService::instance().list(account_, shell::to_gbk(search_->text()), kPageSize + 1, offset,
                                  shell::ReturnPath(this),
                                  [this, append, query](std::vector<HistoryEntry> entries, int damaged) {
                                    show_entries(std::move(entries), damaged, append, query);
                                  });
}

void HistoryWindow::show_entries(std::vector<HistoryEntry> entries, int damaged, bool append, int query) {
  if (query != query_) return;  // a newer search is on its way
  // A search reads the entries before a later page again, and counts them again.
  if (!append) {
    damaged_ = damaged;
  } else {
    // Example: pages reporting 2 and then 3 damaged entries give 5 with no search, where each page
    // skips different entries, but 3 with a search, where the larger count already includes the
    // earlier ones.
    damaged_ = search_->text().isEmpty() ? damaged_ + damaged : std::max(damaged_, damaged);
  }
  damaged_label_->setText(shell::from_gbk(history_damaged_message(damaged_)));
  damaged_label_->setVisible(damaged_ > 0);
  // One more than a page was asked for: whether there is more to show.
  const bool more = entries.size() > static_cast<std::size_t>(kPageSize);
  // The extra entry only signals that more exist; it is shown with the next page.
  if (more) entries.pop_back();
  if (!append) {
    entries_.clear();
    list_->clear();
  }
  for (HistoryEntry& entry : entries) {
    list_->addItem(list_line(entry));
    entries_.push_back(std::move(entry));
  }
  more_->setVisible(more);
  // After list_->clear() no row is current, so selecting row 0 fires currentRowChanged and
  // show_selected; the call below also covers empty and appended pages, where the row does not
  // change.
  if (!append && list_->count() > 0) list_->setCurrentRow(0);
  show_selected();
  emit entries_shown();
}

// Null for no row or a row past entries_. The pointer goes into entries_ and goes stale at the
// next page load, so callers use it at once.
const HistoryEntry* HistoryWindow::selected() const {
  const int row = list_->currentRow();
  if (row < 0 || row >= static_cast<int>(entries_.size())) return nullptr;
  return &entries_[static_cast<std::size_t>(row)];
}

void HistoryWindow::show_selected() {
  const HistoryEntry* entry = selected();
  // Row actions need a chosen entry; Delete all needs only some entry to be listed.
  for (QPushButton* action : {restore_, copy_, delete_}) action->setEnabled(entry != nullptr);
  delete_all_->setEnabled(!entries_.empty());
  if (entry == nullptr) {
    details_->setText(entries_.empty() ? QStringLiteral("还没有改写记录") : QString());
    before_->clear();
    after_->clear();
    marks_->clear();
    // Bumping the counter here makes a comparison still running for the previous entry drop its
    // result.
    ++shown_entry_;
    return;
  }
  details_->setText(QStringLiteral("%1  %2  之前 %3 字  之后 %4 字  %5")
                        .arg(when(entry->time_ms), mode_name(entry->mode))
                        .arg(entry->before_count)
                        .arg(entry->after_count)
                        .arg(shell::from_gbk(rate_caption(entry->rate_percent))));
  before_->setPlainText(shell::from_gbk_for_box(entry->before));
  after_->setPlainText(shell::from_gbk_for_box(entry->after));
  // The previous entry's marks go at once rather than when the new comparison ends.
  marks_->clear();
  // Compared on a worker: an entry of a long article in parts may take a while.
  const int shown = ++shown_entry_;
  // The thread copies both texts and the shown number rather than the entry pointer, because
  // entries_ may change before it ends. self is touched only inside the posted task, which the
  // ReturnPath drops if the window is gone.
  std::thread([back = shell::ReturnPath(this), self = this, shown, before = entry->before, after = entry->after] {
    RewriteChanges changes = compare_rewrite(before, after);
    back.post([self, shown, changes = std::move(changes)] {
      if (shown != self->shown_entry_) return;  // another entry is shown by now
      self->marks_->show(changes);
      emit self->marks_shown();
    });
  }).detach();
}

void HistoryWindow::put_back_selected() {
  if (const HistoryEntry* entry = selected()) put_back_(*entry);
}

void HistoryWindow::copy_selected() {
  // Copies the after text as the box shows it, not the stored GBK bytes.
  if (const HistoryEntry* entry = selected()) QGuiApplication::clipboard()->setText(shell::from_gbk_for_box(entry->after));
}

void HistoryWindow::delete_selected() {
  const HistoryEntry* entry = selected();
  if (entry == nullptr) return;
  // The id is taken now; the first page is reloaded once the store has removed the entry, so the
  // list matches the store.
  HistoryService::instance().remove(entry->id, shell::ReturnPath(this), [this] { reload(); });
}

void HistoryWindow::delete_all() {
  // Anything but Yes leaves the history alone; only this account's entries are then removed.
  const shell::BoxAnswer answer = shell::show_box(shell::BoxRequest{
      text::gbk("确定删除这个账号的全部改写记录吗？删除后无法恢复。"), {}, shell::BoxButtons::YesNo,
      shell::BoxIcon::Question});
  if (answer != shell::BoxAnswer::Yes) return;
  HistoryService::instance().remove_all(account_, shell::ReturnPath(this), [this] { reload(); });
}

}  // namespace workspace
