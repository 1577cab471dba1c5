// The first window of the program: the login page and the register page in one stacked
// control, switched by two picture buttons. Created hidden; the program's conductor runs its
// opening (captcha and hints, then the remembered account) around the update check and
// decides whether it shows. A successful sign-in greets the user and says so with
// signed_in(); what comes next is the conductor's. Controls carry their layout names as
// object names.
#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/gui/credential_store.h"
#include "account/sign_in_flow.h"
#include "shell/session_state.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QStyle;

namespace shell {
class PictureButton;
}

namespace account {

struct RegistrationForm;

class SignInWindow : public QWidget {
  Q_OBJECT
 public:
  // `session` is the record the sign-in fills; its workers keep it alive while they run.
  explicit SignInWindow(std::shared_ptr<shell::SessionState> session, QWidget* parent = nullptr);
  ~SignInWindow() override;

  // The pictures the window shows when it first opens (login page), for prefetching.
  static std::vector<QString> first_show_pictures();

  // The first half of the opening: the login captcha and the hint texts.
  void load_opening();
  // The last step of the opening: the remembered account from Config.ini and the store. The
  // store answers later; `filled` runs once the boxes hold what was remembered (not at all
  // when the window is gone by then).
  void fill_remembered_account(std::function<void()> filled = {});
  // Shows the window in the middle of the usable area of the screen it opens on, drawn
  // smaller as a whole when it does not fit there.
  void show_centred();
  // Closes and deletes the window once the handler that asks has returned.
  void close_later();

  // The three-request sign-in with the boxes of the login page.
  void sign_in();
  // Register button: checks the four boxes, then registers on a worker thread.
  void register_clicked();
  void show_login_page();
  void show_register_page();

  // Reads the register page's boxes.
  RegistrationForm registration_form() const;
  // After a registration: the login page, selected in the tab bar too, with the new account
  // (GBK) in its account box.
  void show_registered_account(const std::string& user_name);
  // After a refused registration: a new register captcha and an empty code box.
  void replace_register_captcha();

 signals:
  // The sign-in went through and the user was greeted; `user_name` as typed.
  void signed_in(const QString& user_name);
  // The service accepted the sign-in but its user-centre page carried no page token.
  void sign_in_unfinished();
  // The close button: the user ends the program.
  void close_requested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The window has no title bar: it is moved by dragging its background.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void build_login_page(QWidget* page);
  void build_register_page(QWidget* page);
  // Once, when the register page is first shown.
  void load_register_page_pictures();
  // Fetches a new captcha for the box's page on a worker; the box says so meanwhile, and how
  // to retry when the picture does not come. A press while one is on its way starts nothing.
  void load_captcha(QLabel* box);
  void show_captcha_loading(QLabel* box);
  void show_captcha(QLabel* box, const std::string& bytes);
  void focus_first_empty_box();
  void fill_remembered_account_with(const StoredPassword& stored);
  void finish_sign_in(const SignInResult& result, const QString& shown_name, const std::string& password);
  void end_busy();
  void remember_account(const std::string& user_name, const std::string& password);
  void remember_account_clicked();
  void remember_password_clicked();
  void apply_remember_boxes(bool account, bool password);

  std::shared_ptr<shell::SessionState> session_;
  QStyle* password_style_ = nullptr;          // masks the password boxes with "*"
  QLabel* background_ = nullptr;              // 图片框2
  shell::PictureButton* close_button_ = nullptr;     // 图形按钮12
  shell::PictureButton* login_tab_ = nullptr;        // 图形按钮1
  shell::PictureButton* register_tab_ = nullptr;     // 图形按钮2
  QStackedWidget* pages_ = nullptr;           // 高级选择夹1
  QLabel* login_background_ = nullptr;        // 图片框3
  QLineEdit* user_edit_ = nullptr;            // 编辑框1
  QLineEdit* password_edit_ = nullptr;        // 编辑框2
  QLineEdit* code_edit_ = nullptr;            // 编辑框3
  QLabel* login_captcha_ = nullptr;           // 图片框1
  QCheckBox* remember_account_ = nullptr;     // 选择框_记住账号
  QCheckBox* remember_password_ = nullptr;    // 选择框_记住密码
  shell::PictureButton* sign_in_button_ = nullptr;   // 图形按钮3
  QLabel* register_background_ = nullptr;     // 图片框4
  QLineEdit* new_account_edit_ = nullptr;     // 编辑框4
  QLineEdit* new_password_edit_ = nullptr;    // 编辑框5
  QLineEdit* email_edit_ = nullptr;           // 编辑框6
  QLineEdit* register_code_edit_ = nullptr;   // 编辑框7
  QLabel* register_captcha_ = nullptr;        // 图片框5
  shell::PictureButton* register_button_ = nullptr;  // 图形按钮4


  QLabel* store_note_ = nullptr;              // says why 选择框_记住密码 is greyed out

  bool signing_in_ = false;  // the sign-in exchanges are under way
  bool login_captcha_loading_ = false;
  bool register_captcha_loading_ = false;
  bool register_pictures_loaded_ = false;
  QPoint drag_offset_;
  bool dragging_ = false;
};

}  // namespace account
