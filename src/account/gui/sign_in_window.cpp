/*
 * Builds a frameless, fixed-size sign-in window with a login page and a register page in a stack,
 * switched by two picture tabs, and runs sign-in, registration and captcha fetches on detached
 * worker threads. Each worker holds its own copy of the shared session and posts its result back
 * through a ReturnPath on the window. The loading flags and signing_in_ keep a second request of
 * the same kind from starting while one is running. load_opening starts the login captcha and the
 * hints; fill_remembered_account fills the boxes from the config file and the credential store; a
 * successful sign-in saves the remember choices and emits signed_in. An event filter turns Enter,
 * F5 and clicks on the captcha pictures into the same actions as the buttons.
 */
#include "account/gui/sign_in_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QProxyStyle>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <initializer_list>
#include <thread>

#include "account/captcha_request.h"
#include "account/config_file.h"
#include "account/gui/remembered_password.h"
#include "account/gui/hint_text.h"
#include "account/registration.h"
#include "account/remembered_account.h"
#include "account/sign_in_flow.h"
#include "shell/code_pages.h"
#include "shell/gui/accessible_labels.h"
#include "shell/gui/fitted_artwork.h"
#include "shell/gui/light_palette.h"
#include "shell/gui/log_location.h"
#include "shell/gui/message_box.h"
#include "shell/gui/picture_button.h"
#include "shell/gui/picture_prefetch.h"
#include "shell/gui/qt_text.h"
#include "shell/gui/return_path.h"
#include "shell/gui/window_scale.h"
#include "shell/session_state.h"

namespace account {
namespace {

using shell::PictureButton;

// Resource paths of the artwork; show_login_page and show_register_page swap the four tab pictures
// to mark the page that is shown.
const QString kLoginTabSelected = QStringLiteral(":/assets/signin_tab_login_selected.png");
const QString kLoginTabUnselected = QStringLiteral(":/assets/signin_tab_login_unselected.png");
const QString kRegisterTabSelected = QStringLiteral(":/assets/signin_tab_register_selected.png");
const QString kRegisterTabUnselected = QStringLiteral(":/assets/signin_tab_register_unselected.png");
const QString kBackground = QStringLiteral(":/assets/signin_background.png");
const QString kCloseButton = QStringLiteral(":/assets/signin_close.png");
const QString kLoginPage = QStringLiteral(":/assets/signin_login_page.png");
const QString kSignInButton = QStringLiteral(":/assets/signin_button_login.png");

// Password boxes mask with "*". A style rather than a style sheet: style sheets cost
// start-up time for every box they touch.
class StarPasswordStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    // Only the password character is changed; every other hint is answered by the base style.
    if (hint == QStyle::SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

// A null password_style gives a plain box; a non-null one also switches the box to Password echo
// mode, so the style's character is what is shown.
QLineEdit* make_edit(QWidget* page, const char* name, const char* spoken, QRect place, QStyle* password_style) {
  auto* edit = new QLineEdit(page);
  edit->setObjectName(QString::fromUtf8(name));
  // The box's caption is part of the page artwork: screen readers get it from here.
  edit->setAccessibleName(QString::fromUtf8(spoken));
  edit->setGeometry(place);
  // The field frames are drawn by the page artwork: the box itself has no frame or fill.
  edit->setFrame(false);
  QPalette palette = edit->palette();
  // A transparent base lets the page artwork behind the box show through.
  palette.setColor(QPalette::Base, Qt::transparent);
  edit->setPalette(palette);
  if (password_style != nullptr) {
    edit->setStyle(password_style);
    edit->setEchoMode(QLineEdit::Password);
  }
  return edit;
}

QLabel* make_picture_box(QWidget* parent, const char* name, QRect place, const QString& picture) {
  auto* box = new QLabel(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setGeometry(place);
  // Contents scale to the label's geometry, so a picture of another size is stretched to fit.
  box->setScaledContents(true);
  // An empty picture leaves the label blank, which lets the register page build its boxes before
  // its artwork is loaded.
  if (!picture.isEmpty()) shell::show_artwork(box, picture);
  return box;
}

// A captcha box says in small grey words when its picture is on its way or did not come.
void prepare_captcha_box(QLabel* box) {
  // Read with what it says while no picture is there ("验证码加载中…").
  shell::read_with_caption(box, QStringLiteral("验证码图片，点击换一张"));
  box->setAlignment(Qt::AlignCenter);
  box->setWordWrap(true);
  QFont font = box->font();
  font.setPixelSize(11);
  box->setFont(font);
  QPalette palette = box->palette();
  palette.setColor(QPalette::WindowText, QColor(107, 114, 128));
  box->setPalette(palette);
}

QCheckBox* make_check_box(QWidget* page, const char* name, QRect place, const char* label_name,
                          const char* caption, QRect label_place) {
  auto* box = new QCheckBox(page);
  box->setObjectName(QString::fromUtf8(name));
  box->setGeometry(place);
  box->setAccessibleName(QString::fromUtf8(caption));
  auto* label = new QLabel(QString::fromUtf8(caption), page);
  label->setObjectName(QString::fromUtf8(label_name));
  label->setGeometry(label_place);
  QFont font = label->font();
  font.setPixelSize(11);
  label->setFont(font);
  // The label only names the box; clicks on it do nothing.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return box;
}

}  // namespace

// The pictures of the window's first show, on the login page; the register page's artwork is
// loaded later by load_register_page_pictures, so it is not listed.
std::vector<QString> SignInWindow::first_show_pictures() {
  return {kBackground, kCloseButton, kLoginTabSelected, kRegisterTabUnselected, kLoginPage, kSignInButton};
}

// Restores the override cursor if the window goes away during a sign-in; end_busy does nothing
// otherwise, so the cursor is never restored more often than it was set.
SignInWindow::~SignInWindow() { end_busy(); }

SignInWindow::SignInWindow(std::shared_ptr<shell::SessionState> session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), session_(std::move(session)) {
  setObjectName(QStringLiteral("SignInWindow"));
  // The boxes sit at absolute pixel positions over the artwork, so the window's size is fixed.
  setFixedSize(300, 469);
  shell::use_light_palette(this);
  password_style_ = new StarPasswordStyle;
  // The window owns the style, and the password boxes of both pages share this one instance.
  password_style_->setParent(this);

  background_ = make_picture_box(this, "图片框2", {0, 0, 300, 472}, kBackground);
  shell::hide_from_screen_readers(background_);
  close_button_ = new PictureButton(kCloseButton, this, QStringLiteral("×"));
  close_button_->setObjectName(QStringLiteral("图形按钮12"));
  close_button_->setAccessibleName(QStringLiteral("关闭"));
  close_button_->setGeometry(263, 0, 36, 21);
  // Closing is left to whoever handles close_requested; the button does not close the window
  // itself.
  connect(close_button_, &QAbstractButton::clicked, this, &SignInWindow::close_requested);

  login_tab_ = new PictureButton(kLoginTabSelected, this, QStringLiteral("登录"));
  login_tab_->setObjectName(QStringLiteral("图形按钮1"));
  login_tab_->setGeometry(50, 106, 100, 28);
  login_tab_->setAccessibleName(QStringLiteral("登录页"));
  login_tab_->take_keyboard_focus();
  connect(login_tab_, &QAbstractButton::clicked, this, &SignInWindow::show_login_page);
  register_tab_ = new PictureButton(kRegisterTabUnselected, this, QStringLiteral("注册"));
  register_tab_->setObjectName(QStringLiteral("图形按钮2"));
  register_tab_->setGeometry(150, 106, 100, 28);
  register_tab_->setAccessibleName(QStringLiteral("注册页"));
  register_tab_->take_keyboard_focus();
  // The shown page's button reads as checked; a press on it keeps it so (and still fetches
  // a new register captcha).
  for (PictureButton* tab : {login_tab_, register_tab_}) {
    tab->setCheckable(true);
    // Auto-exclusive checking unchecks the other tab, so exactly one tab reads as checked.
    tab->setAutoExclusive(true);
  }
  login_tab_->setChecked(true);
  connect(register_tab_, &QAbstractButton::clicked, this, &SignInWindow::show_register_page);

  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("高级选择夹1"));
  pages_->setGeometry(14, 142, 274, 293);
  auto* login_page = new QWidget(pages_);
  auto* register_page = new QWidget(pages_);
  build_login_page(login_page);
  build_register_page(register_page);
  pages_->addWidget(login_page);
  pages_->addWidget(register_page);
  // Index 0 is the login page and 1 the register page, in the order of addWidget above;
  // show_login_page, show_register_page and the handler below rely on it.
  pages_->setCurrentIndex(0);
  connect(pages_, &QStackedWidget::currentChanged, this, [this](int page) {
    // The register artwork loads on the first switch to page 1, whichever way the switch comes;
    // later calls return at once.
    if (page == 1) load_register_page_pictures();
  });  // Under the pages: where the log is, for a writer asked to send it.
  shell::make_log_location_line(this, {14, 444, 274, 16});
}

void SignInWindow::load_register_page_pictures() {
  // Guarded, so the artwork is decoded once however often the register page is shown.
  if (register_pictures_loaded_) return;
  register_pictures_loaded_ = true;
  shell::show_artwork(register_background_, QStringLiteral(":/assets/signin_register_page.png"));
  register_button_->set_look(QStringLiteral(":/assets/signin_button_register.png"));
}

void SignInWindow::build_login_page(QWidget* page) {
  login_background_ = make_picture_box(page, "图片框3", {0, 0, 274, 293}, kLoginPage);
  shell::hide_from_screen_readers(login_background_);
  user_edit_ = make_edit(page, "编辑框1", "账号", {41, 55, 192, 24}, nullptr);
  password_edit_ = make_edit(page, "编辑框2", "密码", {41, 104, 192, 24}, password_style_);
  code_edit_ = make_edit(page, "编辑框3", "验证码", {41, 160, 87, 24}, nullptr);
  code_edit_->setToolTip(QStringLiteral("看不清？按 F5 换一张"));
  login_captcha_ = make_picture_box(page, "图片框1", {160, 152, 96, 32}, {});
  prepare_captcha_box(login_captcha_);
  login_captcha_->setCursor(Qt::PointingHandCursor);
  // The window filters this label's events, so a left click on the captcha fetches a new one (see
  // eventFilter).
  login_captcha_->installEventFilter(this);
  remember_account_ = make_check_box(page, "选择框_记住账号", {24, 194, 14, 14}, "透明标签1", "记住账号", {42, 192, 48, 16});
  remember_password_ = make_check_box(page, "选择框_记住密码", {115, 194, 14, 14}, "透明标签2", "记住密码", {132, 192, 48, 16});
  // Hidden until fill_remembered_account_with finds the credential store unusable.
  store_note_ = new QLabel(QStringLiteral("凭据存储不可用"), page);
  store_note_->setObjectName(QStringLiteral("store_unavailable_note"));
  store_note_->setGeometry(182, 192, 88, 16);
  shell::set_note_look(store_note_, QColor(180, 83, 9), 11);
  store_note_->hide();
  // Connected to clicked rather than toggled, so only the writer's own clicks run the box rules;
  // apply_remember_boxes setting the boxes from code does not call back.
  connect(remember_account_, &QCheckBox::clicked, this, &SignInWindow::remember_account_clicked);
  connect(remember_password_, &QCheckBox::clicked, this, &SignInWindow::remember_password_clicked);
  sign_in_button_ = new PictureButton(kSignInButton, page, QStringLiteral("登录"));
  sign_in_button_->setObjectName(QStringLiteral("图形按钮3"));
  sign_in_button_->setGeometry(136, 216, 131, 40);
  sign_in_button_->take_keyboard_focus();
  connect(sign_in_button_, &QAbstractButton::clicked, this, &SignInWindow::sign_in);
  // Enter signs in from any box of the page, as a dialog's default button does; a
  // held-down Enter only once.
  for (QWidget* box : std::initializer_list<QWidget*>{user_edit_, password_edit_, code_edit_, remember_account_,
                                                      remember_password_}) {
    box->installEventFilter(this);
  }
}

void SignInWindow::build_register_page(QWidget* page) {
  // The page's pictures are decoded when it is first shown (load_register_page_pictures):
  // the window opens on the login page, and the first show should not wait for them.
  register_background_ = make_picture_box(page, "图片框4", {0, 0, 274, 293}, {});
  shell::hide_from_screen_readers(register_background_);
  new_account_edit_ = make_edit(page, "编辑框4", "注册账号", {50, 50, 190, 28}, nullptr);
  new_password_edit_ = make_edit(page, "编辑框5", "注册密码", {49, 94, 190, 28}, password_style_);
  email_edit_ = make_edit(page, "编辑框6", "邮箱", {48, 138, 190, 28}, nullptr);
  register_code_edit_ = make_edit(page, "编辑框7", "注册验证码", {48, 178, 98, 28}, nullptr);
  register_code_edit_->setToolTip(QStringLiteral("看不清？按 F5 换一张"));
  register_captcha_ = make_picture_box(page, "图片框5", {155, 180, 96, 32}, {});
  prepare_captcha_box(register_captcha_);
  register_captcha_->setCursor(Qt::PointingHandCursor);
  register_captcha_->installEventFilter(this);
  // Starts with no picture; load_register_page_pictures gives it its artwork the first time the
  // page is shown.
  register_button_ = new PictureButton({}, page, QStringLiteral("注册"));
  register_button_->setObjectName(QStringLiteral("图形按钮4"));
  register_button_->setGeometry(136, 237, 131, 40);
  register_button_->take_keyboard_focus();
  // Enter in a box of the page registers, as it signs in on the login page.
  for (QWidget* box : std::initializer_list<QWidget*>{new_account_edit_, new_password_edit_, email_edit_,
                                                      register_code_edit_}) {
    box->installEventFilter(this);
  }
  connect(register_button_, &QAbstractButton::clicked, this, &SignInWindow::register_clicked);
}

void SignInWindow::load_opening() {
  // The captcha comes from the worker that started at program start; the window does not
  // wait for it, so a slow service cannot keep it from showing.
  show_captcha_loading(login_captcha_);
  // Set before the worker starts, so a click or F5 during the opening fetch does not start a
  // second fetch through load_captcha.
  login_captcha_loading_ = true;
  // The worker keeps the session alive through its own shared_ptr; self is touched only inside the
  // lambda handed to window.post.
  std::thread([window = shell::ReturnPath(this), self = this, session = session_] {
    const std::string bytes = login_captcha(*session);
    window.post([self, bytes] {
      self->login_captcha_loading_ = false;
      self->show_captcha(self->login_captcha_, bytes);
    });
  }).detach();
  // The register page's hints are attached later, by show_register_page.
  attach_hint_text(this, user_edit_, text::gbk("请输入账号"));
  attach_hint_text(this, password_edit_, text::gbk("请输入密码"));
  attach_hint_text(this, code_edit_, text::gbk("请输入验证码"));
}

void SignInWindow::show_centred() {
  shell::fit_fixed_window(this);
  show();
}

void SignInWindow::load_captcha(QLabel* box) {
  // The box decides the page: the login captcha uses the session's cookies, the register captcha
  // the register cookies, each with its own loading flag.
  const bool login = box == login_captcha_;
  bool& loading = login ? login_captcha_loading_ : register_captcha_loading_;
  // While a fetch for this box is running, further requests are dropped rather than queued, so
  // rapid clicks give one new picture.
  if (loading) return;
  loading = true;
  show_captcha_loading(box);
  // Each page's captcha is tied to that page's cookie string; the worker holds the session
  // until its request ends.
  std::thread([window = shell::ReturnPath(this), self = this, box, login, session = session_] {
    const std::string bytes = fetch_captcha(login ? session->cookies : session->register_cookies);
    // The flag is reset for whichever box the result belongs to, chosen again from the box
    // pointer.
    window.post([self, box, bytes] {
      (box == self->login_captcha_ ? self->login_captcha_loading_ : self->register_captcha_loading_) = false;
      self->show_captcha(box, bytes);
    });
  }).detach();
}

void SignInWindow::show_captcha_loading(QLabel* box) {
  box->clear();
  box->setText(QStringLiteral("验证码加载中…"));
}

void SignInWindow::show_captcha(QLabel* box, const std::string& bytes) {
  // The picture exactly as sent; bytes that are no picture say how to try again.
  const QImage picture =
      shell::decode_picture(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // fromRawData wraps bytes without copying, which works because bytes lives through the decode.
  // Empty or broken bytes give a null image and the retry text, and a click on that text reaches
  // load_captcha through eventFilter.
  if (picture.isNull()) {
    box->clear();
    box->setText(QStringLiteral("点击重新获取验证码"));
  } else {
    box->setPixmap(QPixmap::fromImage(picture));
  }
}

void SignInWindow::focus_first_empty_box() {
  // With a remembered account the writer's next keys are the captcha's.
  for (QLineEdit* box : {user_edit_, password_edit_, code_edit_}) {
    // Returns at the first empty box in the order account, password, code; e.g. a remembered
    // account without a password puts the focus in the password box.
    if (box->text().isEmpty()) return box->setFocus();
  }
  // With all three boxes filled, the code box gets the focus anyway.
  code_edit_->setFocus();
}

void SignInWindow::fill_remembered_account(std::function<void()> filled) {
  // The user name comes from the config file; the answer arrives later through the ReturnPath and
  // fills the boxes before filled runs.
  read_remembered_password(config::read_value(config::kUserNameKey), shell::ReturnPath(this),
                           [this, filled = std::move(filled)](const StoredPassword& stored) {
                             fill_remembered_account_with(stored);
                             if (filled) filled();
                           });
}

void SignInWindow::fill_remembered_account_with(const StoredPassword& stored) {
  // Merges the config file's values with the store's answer; only the non-empty fields overwrite
  // the boxes.
  const RememberedLogin login =
      remembered_login(config::read_value(config::kUserNameKey), config::read_value(config::kPasswordKey),
                       stored.status, stored.password);
  if (!login.user_name.empty()) user_edit_->setText(shell::from_gbk(login.user_name));
  if (!login.password.empty()) password_edit_->setText(shell::from_gbk(login.password));
  // An unusable store disables the remember-password box and shows the note, both with the reason
  // as their tooltip.
  if (!login.store_usable) {
    remember_password_->setEnabled(false);
    remember_password_->setToolTip(shell::from_gbk(store_unavailable_note()));
    store_note_->setToolTip(shell::from_gbk(store_unavailable_note()));
    store_note_->show();
  }
  apply_remember_boxes(login.remember_account, login.remember_password);
  focus_first_empty_box();
}

void SignInWindow::remember_account(const std::string& user_name, const std::string& password) {
  // The enabled state of the remember-password box tells remember_after_sign_in whether the store
  // could be used.
  const RememberPlan plan = remember_after_sign_in(user_name, remember_account_->isChecked(),
                                                   remember_password_->isChecked(), remember_password_->isEnabled());
  // A file that cannot be written does not stop the sign-in.
  config::write_value(config::kUserNameKey, plan.file_user_name);
  // The password key is written empty on every successful sign-in, so a password kept in the
  // config file is cleared; storing goes only through the credential store.
  config::write_value(config::kPasswordKey, {});
  switch (plan.password) {
    case RememberPlan::Password::Store:
      // No done callback is given, so the outcome of storing or forgetting is neither awaited nor
      // shown.
      store_remembered_password(user_name, password, shell::ReturnPath(this));
      break;
    case RememberPlan::Password::Forget:
      forget_remembered_password(user_name, shell::ReturnPath(this));
      break;
    case RememberPlan::Password::Leave:
      break;
  }
}

void SignInWindow::apply_remember_boxes(bool account, bool password) {
  // Setting the checked state from code emits no clicked signal, so the click handlers are not
  // re-entered.
  remember_account_->setChecked(account);
  remember_password_->setChecked(password);
}

void SignInWindow::remember_account_clicked() {
  // after_account_box_click decides how one box affects the other; this only copies its answer
  // onto both boxes.
  const RememberBoxes boxes = after_account_box_click({remember_account_->isChecked(), remember_password_->isChecked()});
  apply_remember_boxes(boxes.account, boxes.password);
}

void SignInWindow::remember_password_clicked() {
  const RememberBoxes boxes = after_password_box_click({remember_account_->isChecked(), remember_password_->isChecked()});
  apply_remember_boxes(boxes.account, boxes.password);
}

void SignInWindow::sign_in() {
  // The exchanges run on a worker so the window keeps painting; a second press meanwhile
  // starts nothing.
  if (signing_in_) return;
  // An empty code can only be refused, and it spends the captcha: nothing is sent.
  if (code_edit_->text().isEmpty()) {
    shell::info_box(text::gbk("请输入验证码"));
    code_edit_->setFocus();
    return;
  }
  // Cleared by end_busy, which finish_sign_in and the destructor call; the override cursor set
  // here is restored there too.
  signing_in_ = true;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // The texts are read on this thread before the worker starts; the worker gets copies of the
  // texts, never the widgets.
  const QString shown_name = user_edit_->text();
  const std::string password = shell::to_gbk(password_edit_->text());
  const std::string code = shell::to_gbk(code_edit_->text());
  std::thread([shown_name, password, code, window = shell::ReturnPath(this), self = this, session = session_] {
    // The name is converted to GBK on the worker, and the QString is kept for the signal that
    // finish_sign_in emits.
    const SignInResult result = sign_in_requests(*session, shell::to_gbk(shown_name), password, code);
    window.post([self, result, shown_name, password] { self->finish_sign_in(result, shown_name, password); });
  }).detach();
}

void SignInWindow::end_busy() {
  // This guard lets end_busy run repeatedly, so the destructor after finish_sign_in does not
  // restore the cursor twice.
  if (!signing_in_) return;
  signing_in_ = false;
  QGuiApplication::restoreOverrideCursor();
}

void SignInWindow::finish_sign_in(const SignInResult& result, const QString& shown_name, const std::string& password) {
  end_busy();
  switch (result.kind) {
    case SignInResult::Kind::Refused:
      shell::info_box(result.message);
      // The service spends the captcha on every attempt: retyping the old code cannot work.
      code_edit_->clear();
      // load_captcha also puts the loading text in place of the old picture.
      load_captcha(login_captcha_);
      return;
    case SignInResult::Kind::NoPageToken:
      shell::info_box(sign_in_unfinished_message());
      // The remember choices are not saved on this path; only the message and the signal go out.
      emit sign_in_unfinished();
      return;
    case SignInResult::Kind::SignedIn:
      break;
  }
  // The remember choices are saved before the welcome box is shown and signed_in is emitted.
  const std::string user_name = shell::to_gbk(shown_name);
  remember_account(user_name, password);
  shell::info_box(welcome_message(result.user_group, user_name));
  emit signed_in(shown_name);
}

void SignInWindow::close_later() {
  // Deferred to the event loop, so the window is not closed and deleted from inside one of its own
  // handlers; deleteLater frees it once control returns.
  QTimer::singleShot(0, this, [this] {
    close();
    deleteLater();
  });
}

void SignInWindow::show_login_page() {
  pages_->setCurrentIndex(0);
  // The tab pictures mark the shown page; setChecked keeps the checked state in line when the
  // switch comes from show_registered_account rather than a tab press.
  login_tab_->set_look(kLoginTabSelected);
  register_tab_->set_look(kRegisterTabUnselected);
  login_tab_->setChecked(true);
}

void SignInWindow::show_register_page() {
  // Every press fetches a new register captcha, also when the page is already shown.
  load_captcha(register_captcha_);
  // Repeated on every press; attach_hint_text wires each box once and otherwise only resets the
  // text and colour.
  attach_hint_text(this, new_account_edit_, text::gbk("请输入账号"));
  attach_hint_text(this, new_password_edit_, text::gbk("请输入密码"));
  attach_hint_text(this, email_edit_, text::gbk("请输入邮箱"));
  attach_hint_text(this, register_code_edit_, text::gbk("请输入验证码"));
  // Switching to index 1 emits currentChanged, which loads the register artwork the first time.
  pages_->setCurrentIndex(1);
  register_tab_->set_look(kRegisterTabSelected);
  login_tab_->set_look(kLoginTabUnselected);
  register_tab_->setChecked(true);
}

void SignInWindow::show_registered_account(const std::string& user_name) {
  show_login_page();
  // The new account name replaces whatever was typed; the focus then goes to the first empty box,
  // usually the password box.
  user_edit_->setText(shell::from_gbk(user_name));
  focus_first_empty_box();
}

void SignInWindow::replace_register_captcha() {
  // The old code is cleared along with the picture, because it belonged to the spent captcha.
  register_code_edit_->clear();
  load_captcha(register_captcha_);
}

RegistrationForm SignInWindow::registration_form() const {
  return RegistrationForm{shell::to_gbk(new_account_edit_->text()), shell::to_gbk(new_password_edit_->text()),
                          shell::to_gbk(email_edit_->text()), shell::to_gbk(register_code_edit_->text())};
}

void SignInWindow::register_clicked() {
  const RegistrationForm form = registration_form();
  // An empty message means every field is filled; otherwise the message is shown and no request
  // starts.
  const std::string missing = first_missing_field_message(form);
  if (!missing.empty()) {
    shell::info_box(missing);
    return;
  }
  // The answer comes back on a worker: its message is shown whether or not this window is
  // still there; the page switch reaches the window only while it is.
  std::thread([form, window = shell::ReturnPath(this), this_window = this, session = session_] {
    // Uses the register cookie string, the same one load_captcha fetched the register captcha
    // with.
    const RegistrationResult result = register_account(session->register_cookies, form);
    auto show_new_account = [&] {
      window.post([this_window, name = form.account] { this_window->show_registered_account(name); });
    };
    if (result.accepted) show_new_account();
    shell::info_box(result.message);
    if (result.accepted) {
      show_new_account();
    } else {
      // The attempt spent the register captcha: show a new one and empty the code box.
      window.post([this_window] { this_window->replace_register_captcha(); });
    }
  }).detach();
}

bool SignInWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The page of the watched box decides the action: login boxes sign in, register boxes
    // register.
    const bool login_box = watched == user_edit_ || watched == password_edit_ || watched == code_edit_ ||
                           watched == remember_account_ || watched == remember_password_;
    const bool register_box = watched == new_account_edit_ || watched == new_password_edit_ ||
                              watched == email_edit_ || watched == register_code_edit_;
    // F5 in a code box brings a new picture, as a click on the picture does.
    if ((watched == code_edit_ || watched == register_code_edit_) && key->key() == Qt::Key_F5) {
      // An auto-repeated F5 is swallowed without a fetch, so holding the key loads one picture.
      if (!key->isAutoRepeat()) load_captcha(watched == code_edit_ ? login_captcha_ : register_captcha_);
      return true;
    }
    if ((login_box || register_box) && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      // An auto-repeated Enter is swallowed, so one press makes one attempt.
      if (key->isAutoRepeat()) return true;
      if (login_box) {
        sign_in();
      } else {
        register_clicked();
      }
      return true;
    }
  }
  // Only left presses on the two captcha pictures are taken; other buttons and widgets pass on.
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == login_captcha_) {
      load_captcha(login_captcha_);
      return true;
    }
    if (watched == register_captcha_) {
      load_captcha(register_captcha_);
      return true;
    }
  }
  // Every other event goes on to normal handling, so typing still reaches the boxes.
  return QWidget::eventFilter(watched, event);
}

void SignInWindow::mousePressEvent(QMouseEvent* event) {
  // A left press that reaches the window itself, and not a child that takes it, starts a drag.
  dragging_ = event->button() == Qt::LeftButton;
  // The offset keeps the grab point under the cursor, e.g. a press at global (500, 300) on a frame
  // starting at (400, 200) gives (100, 100), and a move to (520, 310) puts the window at (420,
  // 210).
  drag_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  QWidget::mousePressEvent(event);
}

void SignInWindow::mouseMoveEvent(QMouseEvent* event) {
  // The held left button is checked too, because dragging_ is set only on a press.
  if (dragging_ && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - drag_offset_);
  QWidget::mouseMoveEvent(event);
}

}  // namespace account
