/*
 * Builds the fixed-size, frameless workspace window and runs everything it starts: the article box
 * with its count and mode choice, the rewrite and parts buttons that start passes on detached
 * worker threads, the two result boxes, and the top bar's history, batch, check-in and close
 * controls. Each pass shares its stop flag with the window, and `pass_running_` keeps to one pass
 * at a time. Work started on other threads returns through `shell::ReturnPath`, so its callbacks
 * run on the UI thread and only while the window exists. Draft saving follows a single-shot timer
 * per account name, and `set_user_name` switches drafts between accounts. A periodic watchdog
 * checks the sign-in on a worker and ends the session when the service says it is over.
 */
#include "workspace/gui/workspace_window.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QDateTime>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>
#include <thread>

#include "shell/code_pages.h"
#include "shell/gui/accessible_labels.h"
#include "shell/gui/browser.h"
#include "shell/gui/light_palette.h"
#include "shell/gui/message_box.h"
#include "shell/gui/picture_button.h"
#include "shell/gui/qt_text.h"
#include "shell/gui/return_path.h"
#include "shell/gui/text_box_keys.h"
#include "shell/gui/window_scale.h"
#include "shell/overridable_setting.h"
#include "shell/session_state.h"
#include "web/service_api.h"
#include "workspace/article_parts.h"
#include "workspace/article_rules.h"
#include "workspace/draft_saver.h"
#include "workspace/gui/batch_window.h"
#include "workspace/gui/history_service.h"
#include "workspace/gui/history_window.h"
#include "workspace/gui/result_tools.h"
#include "workspace/gui/review_tools.h"
#include "workspace/gui/window_rewrite_views.h"
#include "workspace/rewrite.h"
#include "workspace/rewrite_changes.h"
#include "workspace/rewrite_parts.h"
#include "workspace/session_checks.h"
#include "workspace/unsendable_characters.h"

namespace workspace {

using shell::PictureButton;

namespace {

// Design size in pixels; the constructor fixes the window at it, and every child's geometry below
// is placed on this grid.
constexpr int kWidth = 999;
constexpr int kHeight = 760;
// The notice label takes a new random colour on each tick of this period, in recolour_notice.
constexpr int kColourPeriodMs = 200;
// The draft is saved this long after the last keystroke: at most about a second behind.
constexpr int kDraftDelayMs = 700;
// How long leaving the window waits for pending saves: a file another process holds briefly
// is waited out; one that cannot be written is not waited for past this.
constexpr int kDraftLeavingWaitMs = 3000;
// Appended as Latin-1 to the caption of the contact label at the window's foot.
const char* const kContactNumber = "66888";

// 0: the normal minute.
shell::OverridableSetting<int>& watchdog_period_override() {
  // A function-local static, so every window shares one setting. A value of zero or less leaves
  // the constructor on kWatchdogPeriodMs, because it only takes a period above zero.
  static shell::OverridableSetting<int> setting{0};
  return setting;
}

// Plain text format, so text from the service is never read as rich text. The label is translucent
// with no filled background, so the window's background picture shows through it.
QLabel* transparent_label(QWidget* parent, const char* name, QRect place, const QString& text = {}) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromUtf8(name));
  label->setTextFormat(Qt::PlainText);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setAutoFillBackground(false);
  label->setGeometry(place);
  label->setText(text);
  return label;
}

// A frameless plain-text box with a spoken name for screen readers; shell::use_form_keys sets how
// keys such as Tab and Esc act inside it.
QPlainTextEdit* rich_edit(QWidget* parent, const char* name, const char* spoken, QRect place) {
  auto* edit = new QPlainTextEdit(parent);
  edit->setObjectName(QString::fromUtf8(name));
  edit->setGeometry(place);
  edit->setFrameShape(QFrame::NoFrame);
  edit->setAccessibleName(QString::fromUtf8(spoken));
  shell::use_form_keys(edit);
  return edit;
}

// Returns the same button, so naming can wrap the line that sets it up.
PictureButton* named(PictureButton* button, const char* spoken) {
  button->setAccessibleName(QString::fromUtf8(spoken));
  return button;
}

// For example, "app_icon.png" becomes ":/assets/app_icon.png" in the resource system.
QString asset(const char* name) { return QStringLiteral(":/assets/") + QString::fromLatin1(name); }

// Sets the text in the largest size from 12 px down that fits the label's width, so a long
// text stays whole beside its neighbours.
void set_fitting_text(QLabel* label, const QString& text, int smallest_px) {
  // Starts at 12 px and steps down by 1 px while the text is too wide. With smallest_px 8 there
  // are at most four steps, and the text is set at the smallest size even if it is still too wide.
  QFont font = label->font();
  font.setPixelSize(12);
  // Measured at design size: a window drawn smaller scales the chosen size with the label.
  const int width = shell::design_geometry(label).width();
  while (font.pixelSize() > smallest_px && QFontMetrics(font).horizontalAdvance(text) > width) {
    font.setPixelSize(font.pixelSize() - 1);
  }
  shell::set_design_font(label, font);
  label->setText(text);
}

// Grey for results kept from an earlier pass; show_results_old paints both result boxes and their
// count labels with it.
const QColor kOldResultText(0x9C, 0xA3, 0xAF);
// The status line's count of waited seconds is refreshed once per tick.
constexpr int kWaitTickMs = 1000;

}  // namespace

namespace {

// While busy, the button is disabled and shows its working caption; otherwise it shows its normal
// caption again.
void show_rewrite_busy(QPushButton* button, bool busy) {
  button->setEnabled(!busy);
  button->setText(busy ? QStringLiteral("正在改写…") : QStringLiteral("一键智能辅助写作"));
}

}  // namespace

// The build functions create the timers, boxes and labels that the lines below start, connect and
// put in tab order, so they must run first. The watchdog timer comes from build_article_row, and
// the colour timer from build_top_bar.
WorkspaceWindow::WorkspaceWindow(std::shared_ptr<shell::SessionState> session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      session_(std::move(session)),
      background_(asset("workspace_background.png")) {
  setObjectName(QStringLiteral("WorkspaceWindow"));
  setFixedSize(kWidth, kHeight);
  shell::use_light_palette(this);
  setWindowIcon(QIcon(asset("app_icon.png")));

  build_top_bar();
  build_article_row();
  build_result_panels();
  show_membership();
  centre_on_screen();

  // The testing override wins when it is set above zero.
  const int period = watchdog_period_override().get();
  watchdog_timer_->start(period > 0 ? period : kWatchdogPeriodMs);
  colour_timer_->start(kColourPeriodMs);

  // Created idle: only show_pass_caption starts it, and end_pass or show_waiting_time stops it.
  wait_ticker_ = new QTimer(this);
  wait_ticker_->setInterval(kWaitTickMs);
  connect(wait_ticker_, &QTimer::timeout, this, &WorkspaceWindow::show_waiting_time);

  // Tab moves through the controls in reading order.
  QWidget::setTabOrder(article_edit_, parts_button_);
  // Tab order follows the layout: article, parts, mode, rewrite, then the two result boxes and the
  // highlight toggle from the result tools.
  QWidget::setTabOrder(parts_button_, mode_box_);
  QWidget::setTabOrder(mode_box_, rewrite_button_);
  QWidget::setTabOrder(rewrite_button_, before_edit_);
  QWidget::setTabOrder(before_edit_, after_edit_);
  QWidget::setTabOrder(after_edit_, tools_->highlight_toggle());

  // The saver reports through this callback, which posts each event back through the window's
  // return path. draft_event therefore runs on the UI thread and only while the window exists.
  drafts_ = std::make_unique<DraftSaver>(
      draft_store_path(), [back = shell::ReturnPath(this), self = this](const DraftEvent& event) {
        back.post([self, event] { self->draft_event(event); });
      });
  // Single-shot: each save needs a new change to start the timer again.
  draft_timer_ = new QTimer(this);
  draft_timer_->setSingleShot(true);
  draft_timer_->setInterval(kDraftDelayMs);
  connect(draft_timer_, &QTimer::timeout, this, &WorkspaceWindow::save_draft_now);
  // Saved a fixed delay after the first unsaved change, so steady typing is saved too.
  connect(article_edit_, &QPlainTextEdit::textChanged, this, [this] {
    // Filling the boxes from a stored draft is not a change to save again.
    if (restoring_draft_) return;
    draft_dirty_ = true;
    // The timer is not restarted while it runs. For example, with typing from 0 ms onwards, the
    // save still comes at 700 ms.
    if (!draft_timer_->isActive()) draft_timer_->start();
  });
}

// The saver goes first, trying for a moment what is still pending: it may be the last words.
WorkspaceWindow::~WorkspaceWindow() {
  // Stops the timer and hands any unsaved article to the saver before the saver is destroyed.
  save_draft_now();
  drafts_.reset();
}

void WorkspaceWindow::restore_draft() {
  // Loads the draft of the current account name. restoring_draft_ stays set across the three
  // setPlainText calls, so their textChanged signals neither mark the draft dirty nor start the
  // timer.
  const std::optional<Draft> draft = drafts_->load(user_name_);
  restoring_draft_ = true;
  // With no draft and all three boxes already empty, nothing is set. With no draft but some text
  // shown, the boxes are emptied, so text from the previous account does not stay on screen.
  const bool had_text = !article_edit_->document()->isEmpty() || !before_edit_->document()->isEmpty() ||
                        !after_edit_->document()->isEmpty();
  if (draft || had_text) {
    article_edit_->setPlainText(draft ? shell::from_gbk_for_box(draft->article) : QString());
    before_edit_->setPlainText(draft ? shell::from_gbk_for_box(draft->before) : QString());
    after_edit_->setPlainText(draft ? shell::from_gbk_for_box(draft->after) : QString());
  }
  restoring_draft_ = false;
  // Zero here: the restored result is not tied to any history entry.
  review_->set_history_entry(0);  // the draft's result is not known to be a history entry
  if (draft && (!draft->before.empty() || !draft->after.empty())) {
    before_count_label_->setText(shell::from_gbk(result_count_caption(draft->before)));
    after_count_label_->setText(shell::from_gbk(result_count_caption(draft->after)));
    // The draft keeps the texts only: the changes and the rate are worked out again.
    if (!draft->after.empty()) tools_->show_changes(compare_rewrite(draft->before, draft->after));
  } else {
    tools_->clear();
  }
}

// Stopping the timer first means a timeout already due cannot save a second time. With no account
// name, nothing is saved and the dirty flag stays set.
void WorkspaceWindow::save_draft_now() {
  draft_timer_->stop();
  if (!draft_dirty_ || user_name_.empty()) return;
  // Cleared before the save is handed over, so a keystroke made after this point marks a new
  // change.
  draft_dirty_ = false;
  drafts_->save_article(user_name_, box_text(article_edit_));
}

void WorkspaceWindow::save_draft_before_leaving() {
  save_draft_now();
  // The program may end right after (without destructors): the last words go to disk first.
  drafts_->wait_until_saved(kDraftLeavingWaitMs);
}

// Reads both result boxes as the CR LF text that is counted and sent.
void WorkspaceWindow::save_result_draft() { save_result_draft(box_text(before_edit_), box_text(after_edit_)); }

// The article is saved first, then the result, both under the same account name.
void WorkspaceWindow::save_result_draft(const std::string& before, const std::string& after) {
  if (user_name_.empty()) return;
  save_draft_now();
  drafts_->save_result(user_name_, before, after);
}

// Runs on the UI thread, posted from the saver's callback in the constructor.
void WorkspaceWindow::draft_event(const DraftEvent& event) {
  switch (event.kind) {
    case DraftEvent::Kind::Saved:
      // The failure stays on the status line until a save succeeds.
      if (!draft_failure_.isEmpty()) {
        // The status is blanked only if it still shows the failure; a status shown since then
        // stays.
        if (status_label_->text() == draft_failure_) show_status(QString());
        draft_failure_.clear();
      }
      // draft_saved is emitted only for an article save of the account shown now; a late save for
      // an account switched away from is not passed on.
      if (event.article && event.account == user_name_) emit draft_saved(shell::from_gbk_for_box(*event.article));
      return;
    case DraftEvent::Kind::Failed:
      // The failure is kept even while a pass runs. It is shown only outside a pass, so it does
      // not replace the pass caption, and the next successful save clears it.
      draft_failure_ = shell::from_gbk(event.message);
      if (!pass_running_) {
        show_status(draft_failure_);
        status_label_->setToolTip(draft_failure_);
      }
      return;
    case DraftEvent::Kind::MovedAside:
      // Shown as a message box with the place the saver reports in moved_to.
      shell::info_box(draft_moved_aside_message(event.moved_to));
      return;
  }
}

// Sets the shared override that the constructor reads, so it must be called before a window is
// built.
void WorkspaceWindow::set_watchdog_period_for_testing(int ms) { watchdog_period_override().override_for_testing(ms); }

void WorkspaceWindow::set_user_name(const std::string& gbk) {
  // A long name is cut with "…" so it stays clear of the check-in button; whole in the tooltip.
  const QString name = shell::from_gbk(gbk);
  // The label is refreshed even for the same name; the full name stays in the tooltip.
  user_label_->setText(user_label_->fontMetrics().elidedText(name, Qt::ElideRight, user_label_->width()));
  user_label_->setToolTip(name);
  if (gbk == user_name_) return;
  // Any unsaved article goes out under the old name before the name changes. The new account's
  // draft is loaded after that.
  save_draft_now();
  user_name_ = gbk;
  restore_draft();
}

void WorkspaceWindow::build_top_bar() {
  // Every control in the bar sits at a fixed place on the design grid of kWidth by kHeight.
  logo_button_ = new PictureButton(asset("workspace_logo.png"), this);
  logo_button_->setObjectName(QStringLiteral("图形按钮4"));
  logo_button_->setGeometry(0, 0, 130, 38);
  named(logo_button_, "AI智能改写官网");
  connect(logo_button_, &QAbstractButton::clicked, this, &WorkspaceWindow::open_home_page);

  notice_label_ = transparent_label(this, "透明标签2", {360, 11, 176, 16},
                                    QStringLiteral("WEB网页在线版已上线欢迎使用"));
  // The click is caught in eventFilter, which opens the home page.
  notice_label_->setCursor(Qt::PointingHandCursor);
  notice_label_->installEventFilter(this);

  // Started by the constructor once every part of the window is built.
  colour_timer_ = new QTimer(this);
  colour_timer_->setObjectName(QStringLiteral("时钟2"));
  connect(colour_timer_, &QTimer::timeout, this, &WorkspaceWindow::recolour_notice);

  history_button_ = new QPushButton(QStringLiteral("历史记录"), this);
  history_button_->setObjectName(QStringLiteral("按钮_历史记录"));
  history_button_->setGeometry(556, 7, 64, 24);
  history_button_->setCursor(Qt::PointingHandCursor);
  history_button_->setToolTip(QStringLiteral("改写历史（Ctrl+H）"));
  // The batch button copies this style sheet, so a change here restyles both buttons.
  history_button_->setStyleSheet(QStringLiteral(
      "QPushButton { color: white; background: transparent; border: 1px solid rgba(255,255,255,0.6); "
      "border-radius: 4px; }"
      "QPushButton:hover { background: rgba(255,255,255,0.15); }"));
  connect(history_button_, &QPushButton::clicked, this, &WorkspaceWindow::open_history);
  auto* history_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
  // Without auto-repeat, a held key opens the history once; pressing again only raises the open
  // window.
  history_key->setAutoRepeat(false);
  connect(history_key, &QShortcut::activated, this, &WorkspaceWindow::open_history);

  // Left of the notice's pill: the bar has no room between 历史记录 and the user's icon.
  batch_button_ = new QPushButton(QStringLiteral("批量改写"), this);
  batch_button_->setObjectName(QStringLiteral("按钮_批量改写"));
  batch_button_->setGeometry(261, 7, 64, 24);
  batch_button_->setCursor(Qt::PointingHandCursor);
  batch_button_->setToolTip(QStringLiteral("批量改写文件（Ctrl+B）"));
  batch_button_->setStyleSheet(history_button_->styleSheet());
  // The lambda calls open_batch with its default argument. Connecting the signal straight to it
  // would pass the clicked signal's checked flag as start_now.
  connect(batch_button_, &QPushButton::clicked, this, [this] { open_batch(); });
  auto* batch_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), this);
  batch_key->setAutoRepeat(false);
  connect(batch_key, &QShortcut::activated, this, [this] { open_batch(); });

  group_label_ = transparent_label(this, "透明标签_用户组", {653, 7, 56, 24});
  user_label_ = transparent_label(this, "透明标签_用户名", {751, 7, 81, 24});
  // White text, to read on the bar's background picture.
  for (QLabel* label : {group_label_, user_label_}) label->setStyleSheet(QStringLiteral("color: white;"));

  check_in_button_ = new PictureButton(asset("workspace_checkin.png"), this);
  check_in_button_->set_hover_look(asset("workspace_checkin_hover.png"));
  check_in_button_->setObjectName(QStringLiteral("图形按钮1"));
  check_in_button_->setGeometry(822, 0, 56, 38);
  named(check_in_button_, "签到");
  // The handler sends one check-in at a time and shows its answer in a message box.
  connect(check_in_button_, &QAbstractButton::clicked, this, &WorkspaceWindow::check_in_clicked);

  minimise_button_ = new PictureButton(asset("workspace_minimise.png"), this);
  minimise_button_->setObjectName(QStringLiteral("图形按钮2"));
  minimise_button_->setGeometry(882, 0, 55, 38);
  named(minimise_button_, "最小化");
  connect(minimise_button_, &QAbstractButton::clicked, this, &QWidget::showMinimized);

  close_button_ = new PictureButton(asset("workspace_close.png"), this);
  close_button_->setObjectName(QStringLiteral("图形按钮3"));
  close_button_->setGeometry(944, 0, 58, 38);
  named(close_button_, "关闭");
  // The draft is written and waited for first, because whatever handles close_requested may end
  // the program.
  connect(close_button_, &QAbstractButton::clicked, this, [this] {
    save_draft_before_leaving();
    emit close_requested();
  });
}

void WorkspaceWindow::build_article_row() {
  // The article box: its text, counted and sent, is the source for every pass.
  article_edit_ = rich_edit(this, "超级编辑框1", "原文", {24, 88, 952, 256});
  // Keeps the count label and the parts button in step with every change.
  connect(article_edit_, &QPlainTextEdit::textChanged, this, &WorkspaceWindow::count_article);
  // The box's focus and the writer's changes to it open the service connection ahead.
  article_edit_->installEventFilter(this);
  // Each change asks for a warm-up, but warm_up_.due limits how often one actually starts.
  connect(article_edit_, &QPlainTextEdit::textChanged, this, &WorkspaceWindow::warm_up_connection);

  count_label_ = transparent_label(this, "透明标签_字数统计", {268, 352, 42, 16});
  count_label_->setAlignment(Qt::AlignCenter);
  shell::read_with_caption(count_label_, QStringLiteral("原文字数"));

  // Created here but started in the constructor, at the period chosen there.
  watchdog_timer_ = new QTimer(this);
  watchdog_timer_->setObjectName(QStringLiteral("时钟1"));
  connect(watchdog_timer_, &QTimer::timeout, this, &WorkspaceWindow::watchdog_tick);

  mode_caption_ = transparent_label(this, "透明标签1", {458, 349, 76, 24}, QStringLiteral("重写模式选择"));

  // Not editable, so the current index is always one of the three modes added below.
  mode_box_ = new QComboBox(this);
  mode_box_->setObjectName(QStringLiteral("组合框1"));
  mode_box_->setEditable(false);
  mode_box_->setGeometry(542, 352, 144, 20);
  // Readers on Linux say a combo box's choice as its name and its label from the relation.
  mode_box_->setAccessibleName(QStringLiteral("重写模式选择"));
  mode_caption_->setBuddy(mode_box_);
  // Indices 0, 1 and 2 are the mode numbers given to allowed_mode, the rewrite worker and the
  // batch window.
  mode_box_->addItems({QStringLiteral("V1正常润色"), QStringLiteral("V2中度润色"), QStringLiteral("V3变态润色")});
  mode_box_->setCurrentIndex(0);
  // activated fires only when the user picks an item. restrict_mode's own setCurrentIndex
  // therefore does not call it again, while currentIndexChanged below still records the result.
  connect(mode_box_, &QComboBox::activated, this, &WorkspaceWindow::restrict_mode);
  // A rewrite on its worker reads the selection from here, without asking the UI thread.
  connect(mode_box_, &QComboBox::currentIndexChanged, this, [this](int index) { selected_mode_->store(index); });

  rewrite_button_ = new QPushButton(QStringLiteral("一键智能辅助写作"), this);
  rewrite_button_->setObjectName(QStringLiteral("按钮1"));
  // The stop button copies this geometry, so the two buttons share one place on screen.
  rewrite_button_->setGeometry(724, 346, 130, 32);
  rewrite_button_->setCursor(Qt::PointingHandCursor);
  rewrite_button_->setStyleSheet(QStringLiteral(
      "QPushButton { background: #2563EB; color: white; border: none; border-radius: 6px; }"
      "QPushButton:pressed { background: #1D4ED8; }"
      "QPushButton:disabled { background: #93B4F5; }"));
  connect(rewrite_button_, &QPushButton::clicked, this, &WorkspaceWindow::start_rewrite);
  // A held-down key presses once: each press may cost points.
  auto* rewrite_shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
  // Ctrl+Return starts a rewrite the same way a click on the button does.
  rewrite_shortcut->setAutoRepeat(false);
  connect(rewrite_shortcut, &QShortcut::activated, this, &WorkspaceWindow::start_rewrite);

  // A status line with a spoken caption; show_status fits its text and decides whether to announce
  // it.
  status_label_ = transparent_label(this, "透明标签4", {871, 354, 113, 14});
  shell::make_status_line(status_label_, QStringLiteral("状态"));

  // Takes the rewrite button's place while a pass waits for the service.
  stop_button_ = new QPushButton(QStringLiteral("停止等待"), this);
  stop_button_->setObjectName(QStringLiteral("按钮_停止等待"));
  // Copies the rewrite button's geometry, so swapping the two buttons moves nothing.
  stop_button_->setGeometry(rewrite_button_->geometry());
  stop_button_->setCursor(Qt::PointingHandCursor);
  stop_button_->setToolTip(QStringLiteral("不再等待服务器的回复"));
  stop_button_->setStyleSheet(QStringLiteral(
      "QPushButton { background: white; color: #B91C1C; border: 1px solid #FCA5A5; border-radius: 6px; }"
      "QPushButton:pressed { background: #FEE2E2; }"
      "QPushButton:disabled { color: #9CA3AF; border-color: #E5E7EB; }"));
  stop_button_->hide();
  // Asks before it sets the pass's stop flag.
  connect(stop_button_, &QPushButton::clicked, this, &WorkspaceWindow::stop_waiting_clicked);

  // An article over one request's limit can be rewritten in parts, after a question.
  parts_button_ = new QPushButton(QStringLiteral("分段改写"), this);
  parts_button_->setObjectName(QStringLiteral("按钮_分段改写"));
  parts_button_->setGeometry(350, 348, 84, 28);
  parts_button_->setCursor(Qt::PointingHandCursor);
  // Disabled until count_article finds the article over kMaxArticleChars.
  parts_button_->setEnabled(false);
  parts_button_->setToolTip(QStringLiteral("超过2000字的文章分成几段依次改写"));
  parts_button_->setStyleSheet(QStringLiteral(
      "QPushButton { color: #2563EB; background: white; border: 1px solid #93B4F5; border-radius: 6px; }"
      "QPushButton:pressed { background: #DBEAFE; }"
      "QPushButton:disabled { color: #9CA3AF; border-color: #E3E8F0; }"));
  connect(parts_button_, &QPushButton::clicked, this, &WorkspaceWindow::start_parts_rewrite);
}

void WorkspaceWindow::build_result_panels() {
  before_count_label_ = transparent_label(this, "透明标签_之前", {385, 410, 41, 24});
  after_count_label_ = transparent_label(this, "透明标签_之后", {880, 409, 40, 24});
  // Centred, so counts of different widths sit in the middle of their pills.
  for (QLabel* label : {before_count_label_, after_count_label_}) label->setAlignment(Qt::AlignCenter);
  shell::read_with_caption(before_count_label_, QStringLiteral("重写之前字数"));
  shell::read_with_caption(after_count_label_, QStringLiteral("重写之后字数"));
  before_edit_ = rich_edit(this, "超级编辑框2", "重写之前", {23, 448, 465, 280});
  after_edit_ = rich_edit(this, "超级编辑框3", "重写之后", {528, 448, 456, 280});
  // The result tools share the two result boxes and the status line with the window; review tools
  // keep track of the history entry.
  tools_ = new ResultTools(this, before_edit_, after_edit_, status_label_);
  review_ = new ReviewTools(this);

  contact_label_ = transparent_label(this, "透明标签3", {11, 740, 200, 16},
                                     QStringLiteral("有任何疑问可联系客服QQ：") + QString::fromLatin1(kContactNumber));
  expiry_label_ = transparent_label(this, "透明标签_到期时间", {816, 735, 176, 24});
  // Hidden until show_membership has an expiry text to show.
  expiry_label_->hide();
}

void WorkspaceWindow::show_membership() {
  const shell::SessionState& state = *session_;
  // The captions come from the session's membership state, read once here; with no expiry text the
  // expiry label stays hidden.
  const MembershipCaptions captions = membership_captions(state.is_vip.load() == 1, state.vip_expiry);
  group_label_->setText(shell::from_gbk(captions.group));
  if (captions.expiry.empty()) return;
  expiry_label_->setText(shell::from_gbk(captions.expiry));
  // The right edge stays; a longer expiry text grows the label leftwards instead of being cut.
  const int needed = expiry_label_->fontMetrics().horizontalAdvance(expiry_label_->text()) + 2;
  if (needed > expiry_label_->width()) {
    const QRect place = expiry_label_->geometry();
    expiry_label_->setGeometry(place.right() + 1 - needed, place.y(), needed, place.height());
  }
  expiry_label_->show();
}

// Fits the fixed-size window on the screen in use.
void WorkspaceWindow::centre_on_screen() { shell::fit_fixed_window(this); }

void WorkspaceWindow::count_article() {
  // Counts the CR LF text that would be sent, so the count matches what a request carries.
  const long count = text::char_count(box_text(article_edit_));
  parts_button_->setEnabled(count > kMaxArticleChars);
  // "超额啦！" is wider than the count's pill: a smaller size keeps it clear of "字".
  set_fitting_text(count_label_, shell::from_gbk(count_caption(count)), 8);
}

void WorkspaceWindow::restrict_mode(int index) {
  // allowed_mode decides from the membership. With a refusal, the message is shown and the box
  // goes back to the mode the check gives; with no refusal, the choice stands.
  const ModeChoice choice = allowed_mode(index, session_->is_vip.load() != 0);
  if (choice.refusal.empty()) return;
  shell::info_box(choice.refusal);
  mode_box_->setCurrentIndex(choice.mode);
}

void WorkspaceWindow::start_rewrite() {
  // One paid request per press: presses while a pass runs start nothing.
  if (pass_running_) return;
  // The stop flag is left empty here and filled in after begin_pass creates the flag for this
  // pass.
  RewriteInput input{box_text(article_edit_), mode_box_->currentIndex(), nullptr};
  const std::string refusal = article_refusal(input.article);
  if (!refusal.empty()) {
    shell::info_box(refusal);
    return;
  }
  // The question may run its own event loop; confirm_sendable checks pass_running_ again before it
  // returns true.
  if (!confirm_sendable()) return;
  begin_pass();
  // Recorded with warm_up_, as warm_up_connection does, so the throttle counts this request as a
  // use of the connection.
  warm_up_.exchanged(std::chrono::steady_clock::now());
  input.stop = stop_;
  // Detached: the pass is never waited for, only told to stop; its view outlives the window.
  std::thread([input = std::move(input), view = WindowRewriteView(this), session = session_]() mutable {
    rewrite_worker(*session, input, view);
  }).detach();
  // The status caption is set after the thread starts; show_pass_caption also starts the waiting
  // clock.
  show_pass_caption(shell::from_gbk(status_working()), shell::from_gbk(status_waiting_caption()));
}

bool WorkspaceWindow::confirm_sendable() {
  // Searches the UTF-16 text of the box, so each place's position and length can be used directly
  // as cursor positions in the document.
  const UnsendableCharacters found = find_unsendable_characters(article_edit_->toPlainText().toStdU16String());
  if (found.empty()) return true;
  QList<QTextEdit::ExtraSelection> marks;
  for (const UnsendableCharacters::Place& place : found.places) {
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(article_edit_->document());
    mark.cursor.setPosition(static_cast<int>(place.position));
    mark.cursor.setPosition(static_cast<int>(place.position + place.length), QTextCursor::KeepAnchor);
    // Each character that cannot be sent gets a red wavy underline while the question is open.
    mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    mark.format.setUnderlineColor(QColor(0xDC, 0x26, 0x26));
    marks.append(mark);
  }
  article_edit_->setExtraSelections(marks);
  shell::BoxRequest question{unsendable_question(found), {}, shell::BoxButtons::YesNo, shell::BoxIcon::Question};
  question.text_is_utf8 = true;
  const bool go_on = shell::show_box(question) == shell::BoxAnswer::Yes;
  // The marks are removed whatever the answer is.
  article_edit_->setExtraSelections({});
  // A yes counts only if no pass began while the question was open.
  return go_on && !pass_running_;
}

void WorkspaceWindow::begin_pass() {
  // One flag per pass: a stop asked of an earlier pass never reaches this one, while each worker
  // keeps the flag it was given.
  pass_running_ = true;
  stop_ = std::make_shared<std::atomic<bool>>(false);
  show_rewrite_busy(rewrite_button_, true);
  rewrite_button_->hide();
  stop_button_->setEnabled(true);
  stop_button_->show();
  parts_button_->setEnabled(false);
}

void WorkspaceWindow::end_pass() {
  pass_running_ = false;
  // Drops only the window's hold on the flag; a worker still running keeps its own copy.
  stop_.reset();
  wait_ticker_->stop();
  pass_caption_.clear();
  stop_button_->hide();
  show_rewrite_busy(rewrite_button_, false);
  rewrite_button_->show();
  // Counting the article again gives the parts button back its state from the article's length.
  count_article();
}

void WorkspaceWindow::stop_waiting_clicked() {
  if (!pass_running_) return;
  const shell::BoxAnswer answer = shell::show_box(shell::BoxRequest{
      text::gbk("服务器可能已经扣除本次积分，仍要停止等待吗？"), {}, shell::BoxButtons::YesNo, shell::BoxIcon::Question});
  // The pass may end while the question is open, which leaves pass_running_ false and stop_ empty,
  // so nothing is stopped.
  if (answer != shell::BoxAnswer::Yes || !pass_running_ || !stop_) return;
  stop_->store(true);
  // Disabled so that a second click does not ask again for the same pass.
  stop_button_->setEnabled(false);
}

void WorkspaceWindow::show_pass_caption(const QString& caption, const QString& waiting_caption) {
  // The waiting caption, when one is given, becomes the base that the ticking seconds are added
  // to; otherwise the shown caption is that base.
  pass_caption_ = waiting_caption.isEmpty() ? caption : waiting_caption;
  wait_clock_.start();
  wait_ticker_->start();
  show_status(caption);
}

void WorkspaceWindow::show_waiting_time() {
  if (!pass_running_) return wait_ticker_->stop();
  // Seconds since show_pass_caption started the clock, rounded down: 12345 ms shows 12.
  const qint64 seconds = wait_clock_.elapsed() / 1000;
  // Not announced: a screen reader would speak every second.
  show_status(pass_caption_ + QStringLiteral(" 已等待 %1 秒").arg(seconds), false);
}

void WorkspaceWindow::show_status(const QString& text, bool announce) {
  // Compared before the text changes, so only a new, non-empty text is announced.
  const bool changed = status_label_->text() != text;
  set_fitting_text(status_label_, text, 9);
  // Each new status clears the tooltip; callers that want one set it afterwards.
  status_label_->setToolTip({});
  if (announce && changed && !text.isEmpty()) shell::announce_status(status_label_);
}

void WorkspaceWindow::show_results_old(bool old) {
  for (QPlainTextEdit* box : {before_edit_, after_edit_}) {
    QPalette palette = box->palette();
    // When the results are current, they take the article box's text colour again.
    palette.setColor(QPalette::Text, old ? kOldResultText : article_edit_->palette().color(QPalette::Text));
    box->setPalette(palette);
  }
  for (QLabel* label : {before_count_label_, after_count_label_}) {
    label->setStyleSheet(old ? QStringLiteral("color: %1;").arg(kOldResultText.name()) : QString());
  }
  tools_->show_old(old);
}

// Reads both boxes again to work out the counts.
void WorkspaceWindow::show_result_counts() {
  show_result_counts(result_count_caption(box_text(before_edit_)), result_count_caption(box_text(after_edit_)));
}

void WorkspaceWindow::show_result_counts(const std::string& before_caption, const std::string& after_caption) {
  before_count_label_->setText(shell::from_gbk(before_caption));
  after_count_label_->setText(shell::from_gbk(after_caption));
}

void WorkspaceWindow::start_parts_rewrite() {
  if (pass_running_) return;
  // An article that gives no parts starts nothing.
  const std::vector<std::string> parts = split_article(box_text(article_edit_));
  if (parts.empty()) return;
  if (!confirm_sendable()) return;
  // The question names the number of parts and comes only after the unsendable characters are
  // confirmed.
  const shell::BoxAnswer answer = shell::show_box(shell::BoxRequest{
      parts_question(static_cast<int>(parts.size())), {}, shell::BoxButtons::YesNo, shell::BoxIcon::Question});
  // The answer counts only if no pass began while the question was open.
  if (answer != shell::BoxAnswer::Yes || pass_running_) return;
  begin_pass();
  // The boxes keep their old results, greyed, until the first new part arrives.
  show_results_old(true);
  show_pass_caption(shell::from_gbk(part_progress_caption(1, static_cast<int>(parts.size()))));
  // The worker gets its own copies of the parts and the session, and the stop flag directly; mode
  // is read from the box at the moment the thread starts.
  std::thread([parts, view = WindowPartsView(this, mode_box_->currentIndex()), mode = mode_box_->currentIndex(),
               stop = stop_, session = session_]() mutable {
    rewrite_parts_worker(*session, parts, mode, view, stop);
  }).detach();
}

void WorkspaceWindow::open_history() {
  // Only one history window at a time: while it exists, a new request brings it to the front.
  if (history_window_) {
    history_window_->raise();
    history_window_->activateWindow();
    return;
  }
  // Choosing an entry in the history puts it back into this window through put_back.
  history_window_ = new HistoryWindow(user_name_, [this](const HistoryEntry& entry) { put_back(entry); });
  history_window_->show();
}

void WorkspaceWindow::open_batch(bool start_now) {
  // A closed window goes at the next turn of the event loop: a new one takes its place.
  if (!batch_window_ || !batch_window_->isVisible()) {
    // A new batch window starts with the current account and mode.
    batch_window_ = new BatchWindow(session_, user_name_, mode_box_->currentIndex());
    batch_window_->show();
  } else {
    batch_window_->raise();
    batch_window_->activateWindow();
  }
  if (start_now) batch_window_->start();
}

void WorkspaceWindow::put_back(const HistoryEntry& entry) {
  // Ignored while a pass runs, so a history entry never overwrites boxes that a pass writes into.
  if (pass_running_) return;
  // The article box gets the entry's earlier text, so the writer can rewrite it again.
  article_edit_->setPlainText(shell::from_gbk_for_box(entry.before));
  before_edit_->setPlainText(shell::from_gbk_for_box(entry.before));
  after_edit_->setPlainText(shell::from_gbk_for_box(entry.after));
  before_count_label_->setText(shell::from_gbk(result_count_caption(entry.before)));
  after_count_label_->setText(shell::from_gbk(result_count_caption(entry.after)));
  tools_->show_changes(compare_rewrite(entry.before, entry.after));
  // Ties the shown result to the entry's time, unlike a restored draft, which gets 0.
  review_->set_history_entry(entry.time_ms);
  // Setting the article marks the draft dirty, so save_result_draft also saves the article before
  // the result.
  save_result_draft();
}

void WorkspaceWindow::recolour_notice() {
  QRandomGenerator& random = *QRandomGenerator::global();
  // A random colour on each tick, for each channel from 0 to 255.
  const QColor colour(random.bounded(256), random.bounded(256), random.bounded(256));
  notice_label_->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

void WorkspaceWindow::watchdog_tick() {
  // The check waits on a worker so the window stays live; one at a time.
  if (!watchdog_timer_->isActive() || session_check_running_) return;
  session_check_running_ = true;
  std::thread([window = shell::ReturnPath(this), self = this, session = session_] {
    const SessionCheck result = check_sign_in(*session);
    // The answer comes back through the return path, so session_checked runs on the UI thread and
    // only while the window exists.
    window.post([self, result] { self->session_checked(result); });
  }).detach();
}

void WorkspaceWindow::session_checked(SessionCheck result) {
  session_check_running_ = false;
  // A check that returns after the session has ended is ignored.
  if (!watchdog_timer_->isActive()) return;
  const QString unreachable = shell::from_gbk(unreachable_status());
  switch (result) {
    case SessionCheck::Valid:
      // The status line says again what it said before the service went quiet.
      if (status_label_->text() == unreachable) {
        show_status(status_before_unreachable_);
        status_label_->setToolTip(tooltip_before_unreachable_);
      }
      return;
    case SessionCheck::Unreachable:
      // No answer is no verdict: the next tick tries again.
      if (status_label_->text() != unreachable) {
        status_before_unreachable_ = status_label_->text();
        tooltip_before_unreachable_ = status_label_->toolTip();
      }
      show_status(unreachable);
      status_label_->setToolTip(shell::from_gbk(unreachable_explanation()));
      return;
    case SessionCheck::Over:
      break;
  }
  // Stopped for good before the message, so a tick falling inside it cannot show it twice.
  watchdog_timer_->stop();
  // The draft is on disk before the message and the session_over signal.
  save_draft_before_leaving();
  shell::info_box(signed_out_message());
  emit session_over();
}

void WorkspaceWindow::check_in_clicked() {
  // One check-in at a time; its answer is shown on the window's thread as before.
  if (check_in_running_) return;
  check_in_running_ = true;
  std::thread([window = shell::ReturnPath(this), self = this, session = session_] {
    const std::string message = check_in(*session);
    window.post([self, message] {
      // The flag is cleared in the posted call, so a new check-in can start only after the answer
      // is shown.
      self->check_in_running_ = false;
      shell::info_box(message);
    });
  }).detach();
}

void WorkspaceWindow::open_home_page() { shell::open_in_browser(web::service::home_page()); }

void WorkspaceWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The base colour fills the whole window, including any area the picture does not cover.
  painter.fillRect(rect(), QColor(0xF5, 0xF7, 0xFB));
  // The picture covers the design area scaled to the window's current scale.
  const QRect area = shell::scaled_rect(this, QRect(0, 0, 1000, 748));
  if (!background_.isNull()) painter.drawPixmap(area, background_.at(area.size(), devicePixelRatioF()));
}

void WorkspaceWindow::mousePressEvent(QMouseEvent* event) {
  // Only the left button drags the frameless window; other buttons keep the default handling.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragging_ = true;
  // The offset from the window's corner keeps that corner at the same distance from the pointer
  // while dragging.
  drag_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  event->accept();
}

void WorkspaceWindow::mouseMoveEvent(QMouseEvent* event) {
  // A drag continues only while the left button stays down.
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
  move(event->globalPosition().toPoint() - drag_offset_);
  event->accept();
}

void WorkspaceWindow::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  QWidget::mouseReleaseEvent(event);
}

void WorkspaceWindow::closeEvent(QCloseEvent* event) {
  // Closing by any route writes and waits for the draft first.
  save_draft_before_leaving();
  QWidget::closeEvent(event);
}

void WorkspaceWindow::keyPressEvent(QKeyEvent* event) {
  // A text box keeps its Esc (it leaves the box): only an Esc outside them gets here.
  if (event->key() == Qt::Key_Escape) {
    // Closing goes through closeEvent, which saves the draft.
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void WorkspaceWindow::warm_up_connection() {
  const auto now = std::chrono::steady_clock::now();
  // warm_up_.due limits how often warm-ups start, both from typing and from focus.
  if (!warm_up_.due(now)) return;
  warm_up_.exchanged(now);
  // Detached: nothing waits for it; what it leaves is a connection in the pool.
  std::thread([] { web::service::warm_up_connection(); }).detach();
}

bool WorkspaceWindow::eventFilter(QObject* watched, QEvent* event) {
  // Focus on the article box starts a warm-up without taking the event, so the box still gets its
  // focus.
  if (watched == article_edit_ && event->type() == QEvent::FocusIn) warm_up_connection();
  if (watched == notice_label_ && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    open_home_page();
    // Taking the click means the label handles it no further.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace workspace
