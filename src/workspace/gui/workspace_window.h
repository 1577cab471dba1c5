// The main window: the article with its live count, the rewrite modes and button, the
// before and after boxes with their counts, and a top bar with logo, notice, user, check-in,
// minimise and close. Hosts the sign-in watchdog (时钟1) and the notice colour timer (时钟2).
// It never ends the program itself: it says that the session is over or that the user
// asked to quit, and the program's conductor ends it. Controls carry their layout names as
// object names.
#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <string>

#include "shell/gui/fitted_artwork.h"
#include "web/connection_warmup.h"
#include "workspace/rewrite.h"
#include "workspace/session_checks.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace shell {
class PictureButton;
}

namespace workspace {

class DraftSaver;
struct DraftEvent;
class HistoryWindow;
class ResultTools;
class BatchWindow;
class ReviewTools;
struct HistoryEntry;

class WorkspaceWindow : public QWidget {
  Q_OBJECT
 public:
  // Reads the session's membership and expiry at creation; the window's workers keep the
  // session alive while they run.
  explicit WorkspaceWindow(std::shared_ptr<shell::SessionState> session, QWidget* parent = nullptr);
  ~WorkspaceWindow() override;

  // The signed-in account name (GBK), shown in 透明标签_用户名. The account's draft (the
  // article and the last rewrite) comes back into the boxes.
  void set_user_name(const std::string& gbk);

  // The batch window of this account (批量改写, Ctrl+B), raised when open; `start_now` starts
  // (or goes on with) the queue at once.
  void open_batch(bool start_now = false);

  // Period of the watchdog of windows created afterwards; 0 restores the normal minute.
  static void set_watchdog_period_for_testing(int ms);

 signals:
  // The watchdog found the sign-in gone and the user has read why.
  void session_over();
  // The close button.
  void close_requested();
  // The article was saved as the account's draft: `article` is the text written (as in
  // the box, which may have moved on since).
  void draft_saved(const QString& article);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class WindowResultPath;
  friend class WindowRewriteView;
  friend class WindowPartsView;
  friend class ReviewTools;
  friend class SelectionRewriteView;

  void build_top_bar();
  void build_article_row();
  void build_result_panels();
  void show_membership();
  // Inside the usable area of the screen it opens on, drawn smaller when it does not fit.
  void centre_on_screen();

  void count_article();
  // Before a pass: true when the article holds no character GBK lacks, or the writer agreed
  // to send them as "?" (they are underlined while the question is open).
  bool confirm_sendable();
  void begin_pass();
  void end_pass();
  void stop_waiting_clicked();
  // The status line during a pass: its caption and, once a second has passed, how long the
  // reply has been waited for.
  // `caption` shows at once; the time waited, once a second has passed, follows `waiting_caption`
  // (the caption itself when empty).
  void show_pass_caption(const QString& caption, const QString& waiting_caption = {});
  void show_waiting_time();
  // `announce`: a screen reader speaks the new status.
  void show_status(const QString& text, bool announce = true);
  // The last result, marked as old (dimmed) while a new pass runs, or back to normal.
  void show_results_old(bool old);
  // The counts of what the result boxes hold: read from the boxes, or given as captions.
  void show_result_counts();
  void show_result_counts(const std::string& before_caption, const std::string& after_caption);
  void session_checked(SessionCheck result);
  void start_parts_rewrite();
  void open_history();
  void put_back(const HistoryEntry& entry);
  void restore_draft();
  void save_draft_now();
  // Saves and waits (a bounded time) until the draft is on disk: the window is going.
  void save_draft_before_leaving();
  // The result boxes' texts into the draft: read from the boxes, or given (GBK, CR LF).
  void save_result_draft();
  void save_result_draft(const std::string& before, const std::string& after);
  // What the draft saver reports, on the UI thread.
  void draft_event(const DraftEvent& event);
  void restrict_mode(int index);
  void start_rewrite();
  void recolour_notice();
  void watchdog_tick();
  // Opens (or checks) the service connection in the background after a quiet spell.
  void warm_up_connection();
  void check_in_clicked();
  void open_home_page();

  shell::PictureButton* logo_button_ = nullptr;        // 图形按钮4
  QLabel* notice_label_ = nullptr;              // 透明标签2
  QTimer* colour_timer_ = nullptr;              // 时钟2
  QLabel* group_label_ = nullptr;               // 透明标签_用户组
  QLabel* user_label_ = nullptr;                // 透明标签_用户名
  shell::PictureButton* check_in_button_ = nullptr;    // 图形按钮1
  shell::PictureButton* minimise_button_ = nullptr;    // 图形按钮2
  shell::PictureButton* close_button_ = nullptr;       // 图形按钮3
  QPlainTextEdit* article_edit_ = nullptr;      // 超级编辑框1
  QLabel* count_label_ = nullptr;               // 透明标签_字数统计
  std::shared_ptr<shell::SessionState> session_;
  QTimer* watchdog_timer_ = nullptr;            // 时钟1
  QLabel* mode_caption_ = nullptr;              // 透明标签1
  QComboBox* mode_box_ = nullptr;               // 组合框1
  // The mode box's selection, for rewrites on their workers.
  std::shared_ptr<std::atomic<int>> selected_mode_ = std::make_shared<std::atomic<int>>(0);
  QPushButton* rewrite_button_ = nullptr;       // 按钮1
  QLabel* status_label_ = nullptr;              // 透明标签4
  QLabel* before_count_label_ = nullptr;        // 透明标签_之前
  QLabel* after_count_label_ = nullptr;         // 透明标签_之后
  QPlainTextEdit* before_edit_ = nullptr;       // 超级编辑框2
  QPlainTextEdit* after_edit_ = nullptr;        // 超级编辑框3
  QLabel* contact_label_ = nullptr;             // 透明标签3
  QLabel* expiry_label_ = nullptr;              // 透明标签_到期时间

  QPushButton* stop_button_ = nullptr;          // 按钮_停止等待: in 按钮1's place during a pass
  QPushButton* parts_button_ = nullptr;         // 按钮_分段改写
  QPushButton* history_button_ = nullptr;       // 按钮_历史记录
  ResultTools* tools_ = nullptr;                // highlight, rate, copy and save of the after box
  ReviewTools* review_ = nullptr;               // change by change: put back, rewrite again, protect
  QPointer<HistoryWindow> history_window_;
  QPushButton* batch_button_ = nullptr;         // 按钮_批量改写
  QPointer<BatchWindow> batch_window_;

  std::string user_name_;     // GBK, as signed in
  std::unique_ptr<DraftSaver> drafts_;  // saves on a thread of its own
  QString draft_failure_;               // the status line's "草稿无法保存…" while saves fail
  QTimer* draft_timer_ = nullptr;  // the article is saved when it runs out
  bool draft_dirty_ = false;  // the article changed since it was last saved
  bool restoring_draft_ = false;
  bool pass_running_ = false;  // a rewrite pass is under way: the button starts nothing
  StopFlag stop_;              // the running pass's: set when the writer stops waiting
  QString pass_caption_;       // "正在改写…" or "第 2/5 段"
  QElapsedTimer wait_clock_;   // since the current request went out
  QTimer* wait_ticker_ = nullptr;
  bool session_check_running_ = false;
  web::service::WarmUpSchedule warm_up_;
  bool check_in_running_ = false;
  QString status_before_unreachable_;  // put back once the service answers again
  QString tooltip_before_unreachable_;
  shell::FittedArtwork background_;
  bool dragging_ = false;
  QPoint drag_offset_;
};

}  // namespace workspace
