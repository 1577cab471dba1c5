#include "workspace/gui/workspace_window.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

#include "shell/gui/browser.h"
#include "shell/gui/message_box.h"
#include "shell/gui/qt_text.h"
#include "shell/gui/ui_thread.h"
#include "shell/program_end.h"
#include "shell/session_state.h"
#include "web/codecs.h"
#include "web/service_api.h"
#include "workspace/gui/picture_button.h"
#include "workspace/rewrite.h"
#include "workspace/session_checks.h"

namespace workspace {

namespace {

constexpr int kWidth = 999;
constexpr int kHeight = 760;
constexpr int kColourPeriodMs = 200;
const char* const kContactNumber = "66888";

std::atomic<int> watchdog_period_override{0};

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

QPlainTextEdit* rich_edit(QWidget* parent, const char* name, QRect place) {
  auto* edit = new QPlainTextEdit(parent);
  edit->setObjectName(QString::fromUtf8(name));
  edit->setGeometry(place);
  edit->setFrameShape(QFrame::NoFrame);
  return edit;
}

QString asset(const char* name) { return QStringLiteral(":/assets/") + QString::fromLatin1(name); }

}  // namespace

// The window as the rewrite pass sees it. The pass runs on a worker thread, so every read and
// write is carried out on the UI thread; a window that is gone reads as empty and ignores
// writes, so a pass can outlive its window without harm.
class WindowRewriteView : public RewriteView {
 public:
  explicit WindowRewriteView(WorkspaceWindow* window) : window_(window) {}

  std::string article() override { return read_edit(&WorkspaceWindow::article_edit_); }
  int selected_mode() override {
    int index = -1;
    shell::run_on_ui_thread_blocking([&] {
      if (window_) index = window_->mode_box_->currentIndex();
    });
    return index;
  }
  std::string before_text() override { return read_edit(&WorkspaceWindow::before_edit_); }
  std::string after_text() override { return read_edit(&WorkspaceWindow::after_edit_); }
  void set_before_text(const std::string& text) override { write_edit(&WorkspaceWindow::before_edit_, text); }
  void set_after_text(const std::string& text) override { write_edit(&WorkspaceWindow::after_edit_, text); }
  void set_before_count(const std::string& text) override { write_label(&WorkspaceWindow::before_count_label_, text); }
  void set_after_count(const std::string& text) override { write_label(&WorkspaceWindow::after_count_label_, text); }
  void set_status(const std::string& text) override { write_label(&WorkspaceWindow::status_label_, text); }
  void show_message(const std::string& text) override { shell::info_box(text); }
  void open_browser(const std::string& url) override { shell::open_in_browser(url); }

 private:
  std::string read_edit(QPlainTextEdit* WorkspaceWindow::*edit) {
    QString text;
    shell::run_on_ui_thread_blocking([&] {
      if (window_) text = (window_->*edit)->toPlainText();
    });
    return shell::to_gbk(text);
  }
  void write_edit(QPlainTextEdit* WorkspaceWindow::*edit, const std::string& gbk) {
    const QString text = shell::from_gbk(gbk);
    shell::run_on_ui_thread_blocking([&] {
      if (window_) (window_->*edit)->setPlainText(text);
    });
  }
  void write_label(QLabel* WorkspaceWindow::*label, const std::string& gbk) {
    const QString text = shell::from_gbk(gbk);
    shell::run_on_ui_thread_blocking([&] {
      if (window_) (window_->*label)->setText(text);
    });
  }

  QPointer<WorkspaceWindow> window_;  // read and written on the UI thread only
};

WorkspaceWindow::WorkspaceWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), background_(asset("workspace_background.png")) {
  setObjectName(QStringLiteral("WorkspaceWindow"));
  setFixedSize(kWidth, kHeight);
  setWindowIcon(QIcon(asset("app_icon.png")));

  build_top_bar();
  build_article_row();
  build_result_panels();
  show_membership();
  centre_on_screen();

  const int period = watchdog_period_override.load();
  watchdog_timer_->start(period > 0 ? period : kWatchdogPeriodMs);
  colour_timer_->start(kColourPeriodMs);
}

WorkspaceWindow::~WorkspaceWindow() = default;

void WorkspaceWindow::set_watchdog_period_for_testing(int ms) { watchdog_period_override.store(ms); }

void WorkspaceWindow::set_user_name(const std::string& gbk) { user_label_->setText(shell::from_gbk(gbk)); }

void WorkspaceWindow::build_top_bar() {
  logo_button_ = new PictureButton(asset("workspace_logo.png"), {}, this);
  logo_button_->setObjectName(QStringLiteral("图形按钮4"));
  logo_button_->setGeometry(0, 0, 130, 38);
  connect(logo_button_, &QAbstractButton::clicked, this, &WorkspaceWindow::open_home_page);

  notice_label_ = transparent_label(this, "透明标签2", {360, 11, 176, 16},
                                    QStringLiteral("WEB网页在线版已上线欢迎使用"));
  notice_label_->setCursor(Qt::PointingHandCursor);
  notice_label_->installEventFilter(this);

  colour_timer_ = new QTimer(this);
  colour_timer_->setObjectName(QStringLiteral("时钟2"));
  connect(colour_timer_, &QTimer::timeout, this, &WorkspaceWindow::recolour_notice);

  group_label_ = transparent_label(this, "透明标签_用户组", {653, 7, 56, 24});
  user_label_ = transparent_label(this, "透明标签_用户名", {751, 7, 81, 24});
  for (QLabel* label : {group_label_, user_label_}) label->setStyleSheet(QStringLiteral("color: white;"));

  check_in_button_ = new PictureButton(asset("workspace_checkin.png"), asset("workspace_checkin_hover.png"), this);
  check_in_button_->setObjectName(QStringLiteral("图形按钮1"));
  check_in_button_->setGeometry(822, 0, 56, 38);
  connect(check_in_button_, &QAbstractButton::clicked, this, &WorkspaceWindow::check_in_clicked);

  minimise_button_ = new PictureButton(asset("workspace_minimise.png"), {}, this);
  minimise_button_->setObjectName(QStringLiteral("图形按钮2"));
  minimise_button_->setGeometry(882, 0, 55, 38);
  connect(minimise_button_, &QAbstractButton::clicked, this, &QWidget::showMinimized);

  close_button_ = new PictureButton(asset("workspace_close.png"), {}, this);
  close_button_->setObjectName(QStringLiteral("图形按钮3"));
  close_button_->setGeometry(944, 0, 58, 38);
  connect(close_button_, &QAbstractButton::clicked, this, [] { shell::end_program(); });
}

void WorkspaceWindow::build_article_row() {
  article_edit_ = rich_edit(this, "超级编辑框1", {24, 88, 952, 256});
  connect(article_edit_, &QPlainTextEdit::textChanged, this, &WorkspaceWindow::count_article);

  count_label_ = transparent_label(this, "透明标签_字数统计", {268, 352, 42, 16});
  count_label_->setAlignment(Qt::AlignCenter);

  watchdog_timer_ = new QTimer(this);
  watchdog_timer_->setObjectName(QStringLiteral("时钟1"));
  connect(watchdog_timer_, &QTimer::timeout, this, &WorkspaceWindow::watchdog_tick);

  mode_caption_ = transparent_label(this, "透明标签1", {458, 349, 76, 24}, QStringLiteral("重写模式选择"));

  mode_box_ = new QComboBox(this);
  mode_box_->setObjectName(QStringLiteral("组合框1"));
  mode_box_->setEditable(false);
  mode_box_->setGeometry(542, 352, 144, 20);
  mode_box_->addItems({QStringLiteral("V1正常润色"), QStringLiteral("V2中度润色"), QStringLiteral("V3变态润色")});
  mode_box_->setCurrentIndex(0);
  connect(mode_box_, &QComboBox::activated, this, &WorkspaceWindow::restrict_mode);

  rewrite_button_ = new QPushButton(QStringLiteral("一键智能辅助写作"), this);
  rewrite_button_->setObjectName(QStringLiteral("按钮1"));
  rewrite_button_->setGeometry(724, 346, 130, 32);
  rewrite_button_->setCursor(Qt::PointingHandCursor);
  rewrite_button_->setStyleSheet(QStringLiteral(
      "QPushButton { background: #2563EB; color: white; border: none; border-radius: 6px; }"
      "QPushButton:pressed { background: #1D4ED8; }"));
  connect(rewrite_button_, &QPushButton::clicked, this, &WorkspaceWindow::start_rewrite);

  status_label_ = transparent_label(this, "透明标签4", {871, 354, 113, 14});
}

void WorkspaceWindow::build_result_panels() {
  before_count_label_ = transparent_label(this, "透明标签_之前", {385, 410, 41, 24});
  after_count_label_ = transparent_label(this, "透明标签_之后", {880, 409, 40, 24});
  for (QLabel* label : {before_count_label_, after_count_label_}) label->setAlignment(Qt::AlignCenter);
  before_edit_ = rich_edit(this, "超级编辑框2", {23, 448, 465, 280});
  after_edit_ = rich_edit(this, "超级编辑框3", {528, 448, 456, 280});

  contact_label_ = transparent_label(this, "透明标签3", {11, 740, 200, 16},
                                     QStringLiteral("有任何疑问可联系客服QQ：") + QString::fromLatin1(kContactNumber));
  expiry_label_ = transparent_label(this, "透明标签_到期时间", {816, 735, 176, 24});
  expiry_label_->hide();
}

void WorkspaceWindow::show_membership() {
  const shell::SessionState& state = shell::session();
  if (state.is_vip.load() == 1) {
    group_label_->setText(QStringLiteral("VIP会员"));
    expiry_label_->setText(QStringLiteral("VIP会员到期时间：") + shell::from_gbk(state.vip_expiry));
    // The right edge stays; a longer expiry text grows the label leftwards instead of being cut.
    const int needed = expiry_label_->fontMetrics().horizontalAdvance(expiry_label_->text()) + 2;
    if (needed > expiry_label_->width()) {
      const QRect place = expiry_label_->geometry();
      expiry_label_->setGeometry(place.right() + 1 - needed, place.y(), needed, place.height());
    }
    expiry_label_->show();
  } else {
    group_label_->setText(QStringLiteral("注册会员"));
  }
}

void WorkspaceWindow::centre_on_screen() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

void WorkspaceWindow::count_article() {
  const long count = web::char_count(shell::to_gbk(article_edit_->toPlainText()));
  count_label_->setText(count > kMaxArticleChars ? QStringLiteral("超额啦！") : QString::number(count));
}

void WorkspaceWindow::restrict_mode(int) {
  if (shell::session().is_vip.load() != 0) return;
  const std::string refusal = web::gbk("你还不是VIP会员，注册会员请使用V1写作");
  if (mode_box_->currentIndex() == 1) {
    shell::info_box(refusal);
    mode_box_->setCurrentIndex(0);
  }
  if (mode_box_->currentIndex() == 2) {
    shell::info_box(refusal);
    mode_box_->setCurrentIndex(0);
  }
}

void WorkspaceWindow::start_rewrite() {
  const QString article = article_edit_->toPlainText();
  if (article.isEmpty()) {
    shell::info_box(web::gbk("亲,内容不能为空的哦！"));
    return;
  }
  if (web::char_count(shell::to_gbk(article)) > kMaxArticleChars) {
    shell::info_box(web::gbk("亲,你输入的文字过多,为保证重写质量请低于2000字！"));
    return;
  }
  // Detached: a pass can be neither cancelled nor waited for; the view survives the window.
  std::thread([view = std::make_shared<WindowRewriteView>(this)] { rewrite_worker(*view); }).detach();
  status_label_->setText(shell::from_gbk(status_working()));
}

void WorkspaceWindow::recolour_notice() {
  QRandomGenerator& random = *QRandomGenerator::global();
  const QColor colour(random.bounded(256), random.bounded(256), random.bounded(256));
  notice_label_->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

void WorkspaceWindow::watchdog_tick() {
  if (!watchdog_timer_->isActive()) return;
  if (check_sign_in()) return;
  // Stopped for good before the message, so a tick falling inside it cannot show it twice.
  watchdog_timer_->stop();
  shell::info_box(signed_out_message());
  shell::force_exit();
}

void WorkspaceWindow::check_in_clicked() { shell::info_box(check_in()); }

void WorkspaceWindow::open_home_page() { shell::open_in_browser(web::service::home_page()); }

void WorkspaceWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0xF5, 0xF7, 0xFB));
  if (!background_.isNull()) painter.drawPixmap(QRect(0, 0, 1000, 748), background_);
}

void WorkspaceWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragging_ = true;
  drag_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  event->accept();
}

void WorkspaceWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
  move(event->globalPosition().toPoint() - drag_offset_);
  event->accept();
}

void WorkspaceWindow::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  QWidget::mouseReleaseEvent(event);
}

void WorkspaceWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool WorkspaceWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == notice_label_ && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    open_home_page();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace workspace
