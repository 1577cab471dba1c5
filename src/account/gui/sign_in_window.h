// The first window of the program: the login page and the register page in one stacked
// control, switched by two picture buttons. Created hidden; open() runs the opening
// sequence (captcha, hints, update check, remembered account), and the update check decides
// whether the window shows. A successful sign-in greets the user, opens the workspace window
// and closes this one. Controls carry their layout names as object names.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "shell/shared_cookie_string.h"
#include "updater/gui/update_check_flow.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QStyle;

namespace account {

class PictureButton;
struct RegistrationForm;

class SignInWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SignInWindow(QWidget* parent = nullptr);

  // The opening sequence, in order: login captcha, hint texts, update check (shows the
  // window or hands over to the update window), remembered account.
  void open();

  // The three-request sign-in with the boxes of the login page.
  void sign_in();
  // Register button: checks the four boxes, then registers on a worker thread.
  void register_clicked();
  void show_login_page();
  void show_register_page();

  // Reads the register page's boxes (UI thread only).
  RegistrationForm registration_form() const;
  // Selects the login page without touching the page buttons' looks.
  void select_login_page();

  // Test hook: run this instead of the real update check (nullptr: the real one).
  static void set_update_check_for_testing(std::function<updater::UpdateCheckOutcome()> check);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The window has no title bar: it is moved by dragging its background.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void build_login_page(QWidget* page);
  void build_register_page(QWidget* page);
  void load_captcha(QLabel* box, shell::SharedCookieString& cookies);
  void show_captcha(QLabel* box, const std::string& bytes);
  void fill_remembered_account();
  void remember_account(const std::string& user_name, const std::string& password);
  void remember_account_clicked();
  void remember_password_clicked();
  void close_later();

  QStyle* password_style_ = nullptr;          // masks the password boxes with "*"
  QLabel* background_ = nullptr;              // 图片框2
  PictureButton* close_button_ = nullptr;     // 图形按钮12
  PictureButton* login_tab_ = nullptr;        // 图形按钮1
  PictureButton* register_tab_ = nullptr;     // 图形按钮2
  QStackedWidget* pages_ = nullptr;           // 高级选择夹1
  QLabel* login_background_ = nullptr;        // 图片框3
  QLineEdit* user_edit_ = nullptr;            // 编辑框1
  QLineEdit* password_edit_ = nullptr;        // 编辑框2
  QLineEdit* code_edit_ = nullptr;            // 编辑框3
  QLabel* login_captcha_ = nullptr;           // 图片框1
  QCheckBox* remember_account_ = nullptr;     // 选择框_记住账号
  QCheckBox* remember_password_ = nullptr;    // 选择框_记住密码
  PictureButton* sign_in_button_ = nullptr;   // 图形按钮3
  QLabel* register_background_ = nullptr;     // 图片框4
  QLineEdit* new_account_edit_ = nullptr;     // 编辑框4
  QLineEdit* new_password_edit_ = nullptr;    // 编辑框5
  QLineEdit* email_edit_ = nullptr;           // 编辑框6
  QLineEdit* register_code_edit_ = nullptr;   // 编辑框7
  QLabel* register_captcha_ = nullptr;        // 图片框5
  PictureButton* register_button_ = nullptr;  // 图形按钮4

  // Start-up figures (process age in ms), printed at the first show when asked for.
  QPoint drag_offset_;
  bool dragging_ = false;

  bool first_show_reported_ = false;
  double opening_started_ms_ = 0;
  double captcha_loaded_ms_ = 0;
  double update_checked_ms_ = 0;
};

// The registration worker: reads the register page through the UI thread, sends the form,
// shows the answer and, on success, selects the login page before and after the message.
// A window that is already gone only gets its message shown.
void register_account(QPointer<SignInWindow> window);

}  // namespace account
