// The sign-in window against a private reference service, opened by the program's conductor
// as the program does: opening, sign-in and hand-over to the workspace window, refused
// sign-ins, the remembered account in Config.ini and the credential store, page switching,
// captchas, registration, and the hand-over to the update window.
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QUrl>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>

#include "account/captcha_request.h"
#include "account/config_file.h"
#include "account/gui/credential_store.h"
#include "account/remembered_account.h"
#include "account/gui/sign_in_window.h"
#include "account/profile_file.h"
#include "accessible_tree.h"
#include "app/conductor.h"
#include "box_recorder.h"
#include "reference_service.h"
#include "shell/code_pages.h"
#include "shell/gui/message_box.h"
#include "shell/gui/picture_button.h"
#include "shell/gui/qt_text.h"
#include "shell/gui/return_path.h"
#include "shell/program_log.h"
#include "shell/session_state.h"
#include "temp_folder.h"
#include "updater/manifest.h"
#include "web/service_api.h"
#include "workspace/gui/workspace_window.h"

using account::SignInWindow;

namespace {

using testsupport::BoxRecorder;

// Looks the control up by object name anywhere under the window and aborts the whole run with
// qFatal when it is missing, so every caller uses the pointer without a null check.
template <typename T>
T* child(QWidget* window, const char* name) {
  T* found = window->findChild<T*>(QString::fromUtf8(name));
  if (found == nullptr) qFatal("no control %s", name);
  return found;
}

// Collects every top-level WorkspaceWindow, shown or not; tests compare the count to 1 to prove
// that exactly one hand-over happened.
QList<workspace::WorkspaceWindow*> workspace_windows() {
  QList<workspace::WorkspaceWindow*> found;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* ws = qobject_cast<workspace::WorkspaceWindow*>(w)) found << ws;
  }
  return found;
}

// The tests never construct the window themselves; after the conductor's opening they find it
// here, and null means none is open.
SignInWindow* sign_in_window() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<SignInWindow*>(w)) return window;
  }
  return nullptr;
}

// The credential store answers later; the test waits for the answer.
account::StoredPassword stored_entry(const std::string& entry) {
  // The stack QObject is the context the answer returns through; the wait below keeps this frame
  // alive until the callback has run, so the lambda's reference to answer stays valid.
  QObject context;
  std::optional<account::StoredPassword> answer;
  account::read_password_entry(entry, shell::ReturnPath(&context),
                               [&answer](const account::StoredPassword& stored) { answer = stored; });
  // qWaitFor spins the event loop, which the store's answer needs in order to arrive; ten seconds
  // without one aborts the run instead of reading an empty optional.
  if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 10000)) qFatal("the credential store never answered");
  return *answer;
}

// The caller's lambda starts one store call with the return path and callback handed to it; this
// function only waits for that callback.
void wait_for_store(const std::function<void(shell::ReturnPath, account::StoreAnswer)>& call) {
  QObject context;
  bool answered = false;
  // The status is ignored, so forgetting an entry that is not there still counts as answered.
  call(shell::ReturnPath(&context), [&answered](account::StoreStatus) { answered = true; });
  if (!QTest::qWaitFor([&answered] { return answered; }, 10000)) qFatal("the credential store never answered");
}

// Uses whatever origin web::service reports at the moment, which initTestCase points at the
// reference service, so entry names follow that override.
std::string entry_of(const char* user_name) {
  return account::password_entry_name(web::service::origin(), user_name);
}

// The entry of the account this service's demo user signs in with.
account::StoredPassword stored_password() { return stored_entry(entry_of(testsupport::kDemoUser)); }

// Runs before every test so a password stored by an earlier test cannot fill the next window; the
// three removals are awaited one after another.
void forget_stored_passwords() {
  for (const std::string& entry : {entry_of(testsupport::kDemoUser), entry_of(testsupport::kVipUser),
                                   std::string(account::kOldPasswordEntry)}) {
    wait_for_store([&entry](shell::ReturnPath back, account::StoreAnswer done) {
      account::forget_password_entry(entry, back, std::move(done));
    });
  }
}

// The pixmap's cache key serves as its identity, so a newly fetched captcha can be told from the
// one before; 0 means no picture, which is why checks also demand a nonzero key.
qint64 picture_key(QLabel* box) { return box->pixmap().isNull() ? 0 : box->pixmap().cacheKey(); }

}  // namespace

// Receives the addresses the program asks the desktop to open.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  // The last address handed to open(); an empty QUrl until a click arrives.
  QUrl opened;

 public slots:
  // Named by string in QDesktopServices::setUrlHandler further down; it only records the address,
  // so nothing is launched during the test.
  void open(const QUrl& url) { opened = url; }
};

// Qt Test runs the private slots in declaration order, with init and cleanup around each and
// initTestCase and cleanupTestCase once around all; data slots feed the slot of the same name.
class SignInWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // One reference service serves every test; its origin replaces the real one, and the credential
  // service name carries the process id.
  void initTestCase() {
    service_ = std::make_unique<testsupport::ReferenceService>();
    web::service::override_origin_for_testing(service_->origin());
    account::set_credential_service_for_testing(QStringLiteral("rewrite-client-test-%1").arg(::getpid()));
    // From here on message-box texts are collected in boxes_.texts(), which the tests compare;
    // cleanupTestCase undoes this with set_box_script(nullptr).
    boxes_.install();
  }

  // A fresh folder per test holds Config.ini; the path override must precede any opening, since
  // the window fills its boxes from the file when it opens.
  void init() {
    config_dir_ = std::make_unique<accounttest::TempFolder>();
    account::config::override_path_for_testing(config_file());
    forget_stored_passwords();
    boxes_.clear();
    // A stall or garbage set by one test would otherwise hit the next one's requests.
    service_->clear_faults();
  }

  void cleanup() {
    // Deletes every top-level window a test left, workspace and update windows included, before
    // the path override is reset and the folder removed.
    for (QWidget* w : QApplication::topLevelWidgets()) delete w;
    account::config::override_path_for_testing({});
    config_dir_.reset();
  }

  void cleanupTestCase() { shell::set_box_script(nullptr); }

  // Page controls are placed relative to the stacked widget 高级选择夹1, which is 274 by 293, so both
  // page backgrounds sit at its origin with its full size.
  void opens_with_every_control_in_place_and_a_login_captcha() {
    SignInWindow* window = open_window();
    QCOMPARE(window->size(), QSize(300, 469));
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window->windowTitle().isEmpty());
    const struct {
      const char* name;
      QRect place;
    } layout[] = {
        {"图片框2", {0, 0, 300, 472}},     {"图形按钮12", {263, 0, 36, 21}}, {"图形按钮1", {50, 106, 100, 28}},
        {"图形按钮2", {150, 106, 100, 28}}, {"高级选择夹1", {14, 142, 274, 293}}, {"图片框3", {0, 0, 274, 293}},
        {"编辑框1", {41, 55, 192, 24}},    {"编辑框2", {41, 104, 192, 24}},  {"编辑框3", {41, 160, 87, 24}},
        {"图片框1", {160, 152, 96, 32}},   {"选择框_记住账号", {24, 194, 14, 14}}, {"透明标签1", {42, 192, 48, 16}},
        {"选择框_记住密码", {115, 194, 14, 14}}, {"透明标签2", {132, 192, 48, 16}}, {"图形按钮3", {136, 216, 131, 40}},
        {"图片框4", {0, 0, 274, 293}},     {"编辑框4", {50, 50, 190, 28}},   {"编辑框5", {49, 94, 190, 28}},
        {"编辑框6", {48, 138, 190, 28}},   {"编辑框7", {48, 178, 98, 28}},   {"图片框5", {155, 180, 96, 32}},
        {"图形按钮4", {136, 237, 131, 40}},
    };
    // child aborts on a missing name, so a renamed control fails here loudly rather than comparing
    // a null.
    for (const auto& control : layout) {
      QCOMPARE(child<QWidget>(window, control.name)->geometry(), control.place);
    }
    QCOMPARE(child<QStackedWidget>(window, "高级选择夹1")->currentIndex(), 0);
    QCOMPARE(child<QLineEdit>(window, "编辑框2")->echoMode(), QLineEdit::Password);
    QVERIFY(!child<QCheckBox>(window, "选择框_记住账号")->isChecked());
    QVERIFY(!child<QCheckBox>(window, "选择框_记住密码")->isChecked());
    // The captcha as sent, and its cookies in the session record.
    QVERIFY(!child<QLabel>(window, "图片框1")->pixmap().isNull());
    // The service looks the code up by the session's cookies, so a non-empty code shows the window
    // fetched its captcha with the session's cookie jar.
    QVERIFY(!service_->captcha_code(session().cookies.snapshot()).empty());
    // A plain opening raises no message box.
    QVERIFY(boxes_.texts().isEmpty());
  }

  // The registered member's expiry is the string "0"; the VIP row's comes from the reference
  // service's constant.
  void signs_in_and_hands_over_to_the_workspace_window_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("is_vip");
    QTest::addColumn<QString>("expiry");
    QTest::newRow("registered member") << testsupport::kDemoUser << testsupport::kDemoPassword
                                       << QStringLiteral("注册会员") << 0 << QStringLiteral("0");
    QTest::newRow("VIP member") << testsupport::kVipUser << testsupport::kVipPassword << QStringLiteral("VIP会员") << 1
                                << QString(testsupport::kVipExpiry);
  }

  void signs_in_and_hands_over_to_the_workspace_window() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, group);
    QFETCH(int, is_vip);
    QFETCH(QString, expiry);
    QPointer<SignInWindow> window = open_window();
    type_login(window, user, password, current_code());
    QTest::mouseClick(child<shell::PictureButton>(window, "图形按钮3"), Qt::LeftButton);

    // The welcome joins the group label and the name; it arrives after the reply, so QTRY polls
    // until it shows.
    QTRY_COMPARE(boxes_.texts(), QStringList{QStringLiteral("【%1】%2,欢迎您回来！").arg(group, user)});
    QVERIFY(!session().csrf_token.empty());
    QCOMPARE(session().is_vip.load(), is_vip);
    // The session keeps vip_expiry as GBK bytes; from_gbk turns it back for the comparison.
    QCOMPARE(shell::from_gbk(session().vip_expiry), expiry);
    QCOMPARE(workspace_windows().size(), 1);
    workspace::WorkspaceWindow* workspace_window = workspace_windows().first();
    // The QPointer below is used because the window is deleted only after the click handler has
    // returned, so a plain pointer check right after the welcome could still find it alive.
    QVERIFY(workspace_window->isVisible());
    QCOMPARE(child<QLabel>(workspace_window, "透明标签_用户名")->text(), user);
    // The sign-in window goes once the handler has returned.
    QTRY_VERIFY(window.isNull());
  }

  void wrong_captcha_shows_the_service_message_and_replaces_the_spent_captcha() {
    QPointer<SignInWindow> window = open_window();
    auto* captcha = child<QLabel>(window, "图片框1");
    const qint64 picture_before = picture_key(captcha);
    const std::string spent_code = current_code();
    // One extra digit makes only the code wrong, so the service's captcha message is what comes
    // back.
    type_login(window, testsupport::kDemoUser, testsupport::kDemoPassword, spent_code + "9");
    // Enter in the code box starts the sign-in.
    QTest::keyClick(child<QLineEdit>(window, "编辑框3"), Qt::Key_Return);

    QTRY_COMPARE(boxes_.texts(), QStringList{QStringLiteral("验证码错误，请刷新后重新输入")});
    QVERIFY(window && window->isVisible());
    QCOMPARE(child<QLineEdit>(window, "编辑框1")->text(), QString(testsupport::kDemoUser));
    QCOMPARE(child<QLineEdit>(window, "编辑框2")->text(), QString(testsupport::kDemoPassword));
    // No token, no workspace window and no Config.ini: a refused sign-in keeps nothing of the
    // attempt.
    QVERIFY(session().csrf_token.empty());
    QVERIFY(workspace_windows().isEmpty());
    QVERIFY(!std::filesystem::exists(config_file()));
    // The attempt spent the captcha: a new picture, an empty code box, and the new code works.
    QTRY_VERIFY(picture_key(captcha) != picture_before && picture_key(captcha) != 0);
    // The spent code is not left in the box for a second try.
    QVERIFY(child<QLineEdit>(window, "编辑框3")->text().isEmpty());
    QVERIFY(!current_code().empty());
    child<QLineEdit>(window, "编辑框3")->setText(QString::fromStdString(current_code()));
    // The same window then signs in with the fresh code, proving the window stayed usable after
    // the refusal.
    QCOMPARE(sign_in_and_wait(window), QString(testsupport::kDemoUser));
  }

  void a_second_press_while_signing_in_starts_nothing() {
    SignInWindow* window = open_window();
    type_login(window, testsupport::kDemoUser, testsupport::kDemoPassword, current_code());
    // The sign-in request is stalled so the window is still waiting when the second click and the
    // Enter arrive.
    service_->set_fault("/zb_users/plugin/tavro_us/cmd.php", "stall", 1);
    auto* button = child<shell::PictureButton>(window, "图形按钮3");
    QTest::mouseClick(button, Qt::LeftButton);
    // The wait cursor is the shown sign that a sign-in is in flight and further presses are
    // ignored.
    QVERIFY(QGuiApplication::overrideCursor() != nullptr);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(child<QLineEdit>(window, "编辑框3"), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(workspace_windows().size(), 1, 10000);
    // Leaves time for a second request, had one gone out, to bring a second message.
    QTest::qWait(200);
    QCOMPARE(boxes_.texts().size(), 1);  // one welcome
    QCOMPARE(workspace_windows().size(), 1);
    // The override cursor is gone once the sign-in ends.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  }

  void a_sign_in_without_page_token_says_so_then_ends_the_program() {
    SignInWindow* window = open_window();
    type_login(window, testsupport::kDemoUser, testsupport::kDemoPassword, current_code());
    // Only the page fetched after the sign-in reply is spoiled, so the sign-in itself succeeds but
    // page_token finds no marker there.
    service_->set_fault("/Ucenter", "garbage");
    QTest::mouseClick(child<shell::PictureButton>(window, "图形按钮3"), Qt::LeftButton);
    QTRY_COMPARE(boxes_.texts(), QStringList{QStringLiteral("登录未能完成，请稍后重新打开程序再试。")});
    // The counter comes from the force_exit lambda in open_with_check, so exactly one forced exit
    // was asked for and end_program was not used.
    QCOMPARE(forced_exits_, 1);
    QVERIFY(workspace_windows().isEmpty());
  }

  void enter_in_any_box_of_the_login_page_signs_in_data() {
    QTest::addColumn<QString>("box");
    // Every focusable control of the login page, the two check boxes included.
    for (const char* box : {"编辑框1", "编辑框2", "编辑框3", "选择框_记住账号", "选择框_记住密码"}) {
      QTest::newRow(box) << QString::fromUtf8(box);
    }
  }

  void enter_in_any_box_of_the_login_page_signs_in() {
    QFETCH(QString, box);
    SignInWindow* window = open_window();
    // A wrong code: the service's answer shows that the sign-in went out.
    type_login(window, testsupport::kDemoUser, testsupport::kDemoPassword, current_code() + "9");
    // Enter goes straight to the named control, without focus moving first.
    QTest::keyClick(child<QWidget>(window, box.toUtf8().constData()), Qt::Key_Return);
    QTRY_COMPARE(boxes_.texts(), QStringList{QStringLiteral("验证码错误，请刷新后重新输入")});
    QVERIFY(workspace_windows().isEmpty());
  }

  void picture_buttons_are_reached_with_tab_show_a_ring_and_press_on_enter_or_space() {
    SignInWindow* window = open_window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* pages = child<QStackedWidget>(window, "高级选择夹1");
    auto* sign_in_button = child<shell::PictureButton>(window, "图形按钮3");

    // Tab from the last box of the login page reaches 登录; a mouse press does not take the
    // caret out of the box being typed in.
    auto* code_box = child<QLineEdit>(window, "编辑框3");
    // Focus is set in the code box first, so the check below shows the mouse press left it there.
    code_box->setFocus();
    QTest::mouseClick(sign_in_button, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), code_box);
    boxes_.clear();
    child<QCheckBox>(window, "选择框_记住密码")->setFocus();
    // Grabbed while unfocused, to compare against the focused look after the Tab.
    const QImage resting = sign_in_button->grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), sign_in_button);
    const QImage focused = sign_in_button->grab().toImage();
    QVERIFY2(focused != resting, "the focused button looks as before");
    // The saved picture is only for viewing; the check just requires the save to succeed.
    QVERIFY(window->grab().save(QStringLiteral(SCREENSHOT_DIR "/signin-focus-ring.png")));

    // Enter and Space press it (an empty code box: the sign-in says so and sends nothing).
    QTest::keyClick(sign_in_button, Qt::Key_Return);
    // Each key press is counted separately, so both keys show one message each.
    QTest::keyClick(sign_in_button, Qt::Key_Space);
    QCOMPARE(boxes_.texts(), (QStringList{QStringLiteral("请输入验证码"), QStringLiteral("请输入验证码")}));

    // The page buttons too, and the register button on its page.
    const struct {
      // Rows switch to page 1, back to 0, then to 1 again, so each key is seen changing the page.
      const char* button;
      Qt::Key key;
      int page;
    } presses[] = {{"图形按钮2", Qt::Key_Return, 1}, {"图形按钮1", Qt::Key_Space, 0}, {"图形按钮2", Qt::Key_Space, 1}};
    for (const auto& press : presses) {
      auto* button = child<shell::PictureButton>(window, press.button);
      // Focus is given with a tab reason, as keyboard navigation would give it.
      button->setFocus(Qt::TabFocusReason);
      QVERIFY(button->hasFocus());
      QTest::keyClick(button, press.key);
      QCOMPARE(pages->currentIndex(), press.page);
      // The shown page's button reads as checked, the other as not.
      QVERIFY(QAccessible::queryAccessibleInterface(button)->state().checked);
      // The page buttons report checked state through accessibility; exactly one of the two is
      // checked at a time.
      auto* other = child<shell::PictureButton>(window, press.page == 1 ? "图形按钮1" : "图形按钮2");
      QVERIFY(!QAccessible::queryAccessibleInterface(other)->state().checked);
    }
    boxes_.clear();
    auto* register_button = child<shell::PictureButton>(window, "图形按钮4");
    child<QLineEdit>(window, "编辑框7")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Tab from the register code box 编辑框7 reaches the register button.
    QCOMPARE(QApplication::focusWidget(), register_button);
    QTest::keyClick(register_button, Qt::Key_Return);
    // All register boxes are empty, so the first check answers without any request.
    QCOMPARE(boxes_.texts(), QStringList{QStringLiteral("请输入您要注册的账号。")});
    // Enter in a box of the register page registers as well.
    QTest::keyClick(child<QLineEdit>(window, "编辑框5"), Qt::Key_Enter);
    // Key_Enter is the keypad key, distinct from the Return used elsewhere; it triggers the
    // registration checks too and adds a second message.
    QCOMPARE(boxes_.texts().size(), 2);
  }

  void every_control_of_both_pages_has_a_chinese_name_for_screen_readers() {
    SignInWindow* window = open_window();
    // unnamed_controls lists the controls lacking an accessible name; an empty list means every
    // control has one.
    QCOMPARE(testsupport::unnamed_controls(window), QStringList{});
    const struct {
      const char* control;
      const char* name;
    } names[] = {
        {"图形按钮12", "关闭"},   {"图形按钮1", "登录页"}, {"图形按钮2", "注册页"}, {"编辑框1", "账号"},
        {"编辑框2", "密码"},     {"编辑框3", "验证码"},   {"图片框1", "验证码图片，点击换一张"},
        {"选择框_记住账号", "记住账号"}, {"选择框_记住密码", "记住密码"}, {"图形按钮3", "登录"},
        {"编辑框4", "注册账号"}, {"编辑框5", "注册密码"}, {"编辑框6", "邮箱"}, {"编辑框7", "注册验证码"},
        {"图形按钮4", "注册"},
    };
    for (const auto& expected : names) {
      QCOMPARE(testsupport::spoken_name(child<QWidget>(window, expected.control)), QString::fromUtf8(expected.name));
    }
    // The page's artwork is passed over.
    QVERIFY(QAccessible::queryAccessibleInterface(child<QLabel>(window, "图片框3"))->state().invisible);
    // The register page's controls are checked again once it is shown and its captcha has arrived.
    QTest::mouseClick(child<shell::PictureButton>(window, "图形按钮2"), Qt::LeftButton);
    QTRY_VERIFY(picture_key(child<QLabel>(window, "图片框5")) != 0);
    QCOMPARE(testsupport::unnamed_controls(window), QStringList{});
    // A captcha that did not come is read with what the box says instead.
    service_->set_fault(web::service::kCaptcha.path, "garbage");
    // A press on the register captcha now fetches garbage, and the label's message is added to its
    // spoken name.
    QTest::mouseClick(child<QLabel>(window, "图片框5"), Qt::LeftButton);
    QTRY_COMPARE(testsupport::spoken_name(child<QLabel>(window, "图片框5")),
                 QStringLiteral("验证码图片，点击换一张 点击重新获取验证码"));
  }

  void an_empty_captcha_box_sends_nothing_and_a_held_enter_signs_in_once() {
    SignInWindow* window = open_window();
    const std::string code = current_code();
    // The empty code box is rejected before any request.
    type_login(window, testsupport::kDemoUser, testsupport::kDemoPassword, {});
    QTest::mouseClick(child<shell::PictureButton>(window, "图形按钮3"), Qt::LeftButton);
    QCOMPARE(boxes_.texts(), QStringList{QStringLiteral("请输入验证码")});
    QCOMPARE(current_code(), code);  // a sign-in sent would have spent it

    // Enter held down after a wrong code: the first press signs in, the repeats do nothing.
    boxes_.clear();
    // The repeats below go straight to the code box, which must hold the focus the press needs.
    auto* code_box = child<QLineEdit>(window, "编辑框3");
    code_box->setText(QString::fromStdString(code + "9"));
    code_box->setFocus();
    for (int i = 0; i < 6; ++i) {
      // The last argument marks every press after the first as auto-repeat, as a held key sends
      // them; no key releases are sent.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), i > 0);
      QApplication::sendEvent(code_box, &press);
    }
    QTRY_COMPARE(boxes_.texts(), QStringList{QStringLiteral("验证码错误，请刷新后重新输入")});
    // Long enough for a repeated sign-in's reply to have brought a second message.
    QTest::qWait(500);
    QCOMPARE(boxes_.texts().size(), 1);
  }

  void a_stalled_service_leaves_the_window_showing_while_the_captcha_comes() {
    // The captcha path stalls before the opening, and Prefetch::LoginCaptcha starts the fetch on
    // the session before open().
    service_->set_fault(web::service::kCaptcha.path, "stall", 3);
    SignInWindow* window = open_with_check({updater::UpdateCheckResult::Outcome::Current, {}}, Prefetch::LoginCaptcha);
    QVERIFY(window && window->isVisible());
    auto* captcha = child<QLabel>(window, "图片框1");
    // The label shows its loading text while the stalled fetch is pending, so the window appears
    // without waiting for the picture.
    QCOMPARE(captcha->text(), QStringLiteral("验证码加载中…"));
    QTRY_VERIFY_WITH_TIMEOUT(picture_key(captcha) != 0, 10000);

    // A captcha that does not come says how to ask again; a press brings a new one.
    service_->set_fault(web::service::kCaptcha.path, "garbage");
    // Garbage in place of a picture leaves the label telling the user to click again.
    QTest::mouseClick(captcha, Qt::LeftButton);
    QTRY_COMPARE(captcha->text(), QStringLiteral("点击重新获取验证码"));
    QTest::mouseClick(captcha, Qt::LeftButton);
    QTRY_VERIFY(picture_key(captcha) != 0);
  }

  void a_press_on_a_captcha_fetches_a_new_one() {
    SignInWindow* window = open_window();
    auto* captcha = child<QLabel>(window, "图片框1");
    const qint64 before = picture_key(captcha);
    QTest::mouseClick(captcha, Qt::LeftButton);
    QTRY_VERIFY(picture_key(captcha) != before && picture_key(captcha) != 0);
    // From the keyboard: F5 in the code box, as its tooltip says.
    const qint64 clicked = picture_key(captcha);
    // F5 in the code box asks for a captcha just as the click does.
    QTest::keyClick(child<QLineEdit>(window, "编辑框3"), Qt::Key_F5);
    QTRY_VERIFY(picture_key(captcha) != clicked && picture_key(captcha) != 0);
    // The new code is the one that signs in.
    type_login(window, testsupport::kDemoUser, testsupport::kDemoPassword, current_code());
    // Only the last fetched code is accepted, so a workspace window here proves the key-fetched
    // captcha is current.
    QTest::mouseClick(child<shell::PictureButton>(window, "图形按钮3"), Qt::LeftButton);
    QTRY_COMPARE(workspace_windows().size(), 1);
  }

  void no_reply_says_the_server_cannot_be_reached() {
    SignInWindow* window = open_window();
    // An origin the test expects nothing to answer; it is restored right after the message so the
    // window and later tests reach the reference service.
    web::service::override_origin_for_testing("https://127.0.0.1:1");
    // The values need not be valid, since the request never gets a reply.
    type_login(window, "demo", "x", "1234");
    QTest::mouseClick(child<shell::PictureButton>(window, "图形按钮3"), Qt::LeftButton);
    QTRY_COMPARE(boxes_.texts(), QStringList{QStringLiteral("无法连接到服务器，请检查网络后重试。")});
    web::service::override_origin_for_testing(service_->origin());
    QVERIFY(window->isVisible());
  }

  void remember_boxes_keep_each_other_consistent_on_clicks() {
    SignInWindow* window = open_window();
    auto* account_box = child<QCheckBox>(window, "选择框_记住账号");
    auto* password_box = child<QCheckBox>(window, "选择框_记住密码");
    // Ticking 记住密码 alone ticks 记住账号 too; unticking 记住账号 then clears both, and ticking it again
    // leaves 记住密码 off.
    QTest::mouseClick(password_box, Qt::LeftButton);
    QVERIFY(password_box->isChecked() && account_box->isChecked());
    QTest::mouseClick(account_box, Qt::LeftButton);
    QVERIFY(!password_box->isChecked() && !account_box->isChecked());
    QTest::mouseClick(account_box, Qt::LeftButton);
    QVERIFY(account_box->isChecked() && !password_box->isChecked());
  }

  void remembered_account_round_trips_through_the_file_and_the_credential_store() {
    // Remember both.
    SignInWindow* window = open_window();
    type_login(window, testsupport::kDemoUser, testsupport::kDemoPassword, current_code());
    QTest::mouseClick(child<QCheckBox>(window, "选择框_记住密码"), Qt::LeftButton);
    sign_in_and_wait(window);
    // read_value gives back the plain name while the raw entry below differs from it, so the
    // config layer scrambles on write and unscrambles on read.
    QCOMPARE(account::config::read_value(account::config::kUserNameKey), std::string(testsupport::kDemoUser));
    QCOMPARE(raw_config("pass"), std::string());  // the password never goes into the file
    QVERIFY(raw_config("username") != testsupport::kDemoUser);  // stored scrambled
    const account::StoredPassword stored = stored_password();
    QCOMPARE(stored.status, account::StoreStatus::Ok);
    QCOMPARE(stored.password, std::string(testsupport::kDemoPassword));

    // The next start fills both in; unticking the account forgets both at the next sign-in.
    window = open_window();
    QCOMPARE(child<QLineEdit>(window, "编辑框1")->text(), QString(testsupport::kDemoUser));
    QCOMPARE(child<QLineEdit>(window, "编辑框2")->text(), QString(testsupport::kDemoPassword));
    QVERIFY(child<QCheckBox>(window, "选择框_记住账号")->isChecked());
    QVERIFY(child<QCheckBox>(window, "选择框_记住密码")->isChecked());
    child<QLineEdit>(window, "编辑框3")->setText(QString::fromStdString(current_code()));
    // Unticking the account box also unticks the password box, so the sign-in clears the name in
    // the file and removes demo's stored password.
    QTest::mouseClick(child<QCheckBox>(window, "选择框_记住账号"), Qt::LeftButton);
    sign_in_and_wait(window);
    QCOMPARE(account::config::read_value(account::config::kUserNameKey), std::string());
    QCOMPARE(stored_password().status, account::StoreStatus::NotFound);

    window = open_window();
    QVERIFY(child<QLineEdit>(window, "编辑框1")->text().isEmpty());
    QVERIFY(child<QLineEdit>(window, "编辑框2")->text().isEmpty());
    QVERIFY(!child<QCheckBox>(window, "选择框_记住账号")->isChecked());
    QVERIFY(!child<QCheckBox>(window, "选择框_记住密码")->isChecked());
  }

  void password_left_in_the_file_moves_into_the_credential_store() {
    // Only the password key is written; the name key stays empty.
    account::config::write_value(account::config::kPasswordKey, testsupport::kVipPassword);
    SignInWindow* window = open_window();
    // Only the password was there: it fills its box and ticks only its own check box.
    QCOMPARE(child<QLineEdit>(window, "编辑框2")->text(), QString(testsupport::kVipPassword));
    QVERIFY(child<QCheckBox>(window, "选择框_记住密码")->isChecked());
    QVERIFY(!child<QCheckBox>(window, "选择框_记住账号")->isChecked());
    // The vip name is typed so the moved password lands in vip's own entry.
    child<QLineEdit>(window, "编辑框1")->setText(testsupport::kVipUser);
    child<QLineEdit>(window, "编辑框3")->setText(QString::fromStdString(current_code()));
    sign_in_and_wait(window);
    // After the sign-in the pass key is empty and the password sits under vip's entry: moved, not
    // copied.
    QCOMPARE(raw_config("pass"), std::string());
    QCOMPARE(stored_entry(entry_of(testsupport::kVipUser)).password, std::string(testsupport::kVipPassword));
  }

  void remembered_password_belongs_to_one_account_of_one_service() {
    // An older version's single entry, written while demo was the remembered account: still
    // offered for demo, and moved into demo's own entry by the next sign-in.
    wait_for_store([](shell::ReturnPath back, account::StoreAnswer done) {
      // The fixed old entry holds demo's password while demo is the remembered name.
      account::store_password_entry(account::kOldPasswordEntry, testsupport::kDemoPassword, back, std::move(done));
    });
    account::config::write_value(account::config::kUserNameKey, testsupport::kDemoUser);
    SignInWindow* window = open_window();
    QCOMPARE(child<QLineEdit>(window, "编辑框2")->text(), QString(testsupport::kDemoPassword));
    QVERIFY(child<QCheckBox>(window, "选择框_记住密码")->isChecked());
    child<QLineEdit>(window, "编辑框3")->setText(QString::fromStdString(current_code()));
    sign_in_and_wait(window);
    QCOMPARE(stored_password().password, std::string(testsupport::kDemoPassword));
    // QTRY because removing the old entry may be answered only after the hand-over.
    QTRY_COMPARE(stored_entry(account::kOldPasswordEntry).status, account::StoreStatus::NotFound);

    // Another copy remembers vip, and another service knows a vip password: neither shows
    // demo's password nor the other service's.
    wait_for_store([](shell::ReturnPath back, account::StoreAnswer done) {
      // The same vip name under another origin; entries are keyed by origin, so this password must
      // not fill the window.
      account::store_password_entry(account::password_entry_name("https://elsewhere.example", testsupport::kVipUser),
                                    "not-this-one", back, std::move(done));
    });
    account::config::write_value(account::config::kUserNameKey, testsupport::kVipUser);
    window = open_window();
    QCOMPARE(child<QLineEdit>(window, "编辑框1")->text(), QString(testsupport::kVipUser));
    // This origin has no vip entry, so the password box stays empty and unticked even though the
    // name was remembered.
    QVERIFY(child<QLineEdit>(window, "编辑框2")->text().isEmpty());
    QVERIFY(!child<QCheckBox>(window, "选择框_记住密码")->isChecked());
    // Deleted directly, since no sign-in will close it; the next opening creates a new window.
    delete window;
    wait_for_store([](shell::ReturnPath back, account::StoreAnswer done) {
      account::forget_password_entry(account::password_entry_name("https://elsewhere.example", testsupport::kVipUser),
                                     back, std::move(done));
    });

    // demo again, with 记住密码 unticked: demo's entry is deleted at the sign-in.
    account::config::write_value(account::config::kUserNameKey, testsupport::kDemoUser);
    window = open_window();
    QCOMPARE(child<QLineEdit>(window, "编辑框2")->text(), QString(testsupport::kDemoPassword));
    // Unticking 记住密码 leaves 记住账号 ticked, so the name stays in the file while demo's entry goes.
    QTest::mouseClick(child<QCheckBox>(window, "选择框_记住密码"), Qt::LeftButton);
    child<QLineEdit>(window, "编辑框3")->setText(QString::fromStdString(current_code()));
    sign_in_and_wait(window);
    QTRY_COMPARE(stored_password().status, account::StoreStatus::NotFound);
    QCOMPARE(account::config::read_value(account::config::kUserNameKey), std::string(testsupport::kDemoUser));
  }

  void without_a_credential_store_the_password_is_not_remembered() {
    // Only meaningful with the session bus pointed at a path that does not exist, so the
    // credential store cannot answer; every other run skips it.
    if (qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS") != QStringLiteral("unix:path=/nonexistent")) {
      QSKIP("runs in its own test entry, with the session bus pointing nowhere");
    }
    account::config::write_value(account::config::kUserNameKey, testsupport::kDemoUser);
    SignInWindow* window = open_window();
    auto* password_box = child<QCheckBox>(window, "选择框_记住密码");
    QVERIFY(!password_box->isEnabled());
    QVERIFY(!password_box->isChecked());
    QCOMPARE(password_box->toolTip(), QStringLiteral("系统凭据存储不可用，无法记住密码"));
    // Said in visible text beside the greyed box, not only in a tooltip.
    auto* note = child<QLabel>(window, "store_unavailable_note");
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("凭据存储不可用"));
    // The note must not cover the 记住密码 label 透明标签2.
    QVERIFY(!note->geometry().intersects(child<QLabel>(window, "透明标签2")->geometry()));
    // The account name is still remembered.
    QCOMPARE(child<QLineEdit>(window, "编辑框1")->text(), QString(testsupport::kDemoUser));
    child<QLineEdit>(window, "编辑框2")->setText(testsupport::kDemoPassword);
    child<QLineEdit>(window, "编辑框3")->setText(QString::fromStdString(current_code()));
    // With the store unusable the plan leaves the password alone: the name is kept and no password
    // reaches the file.
    sign_in_and_wait(window);
    QCOMPARE(account::config::read_value(account::config::kUserNameKey), std::string(testsupport::kDemoUser));
    QCOMPARE(raw_config("pass"), std::string());
  }

  void footer_says_where_the_log_is_and_opens_its_folder() {
    // Without a log (a tool, a test) there is nothing to name.
    QVERIFY(!child<QLabel>(open_window(), "log_location")->isVisible());
    // Calls cleanup and init by hand to start over with a fresh folder inside the same test.
    cleanup();
    init();

    // The long folder name forces the shown path to be shortened to the line's width.
    const std::string log_path = config_dir_->file("a folder with a rather long name/rewrite-client.log");
    QVERIFY(shell::open_program_log(log_path));
    SignInWindow* window = open_window();
    auto* line = child<QLabel>(window, "log_location");
    QVERIFY(line->isVisible());
    const QString native = QDir::toNativeSeparators(QString::fromStdString(log_path));
    QCOMPARE(line->toolTip(), native);
    QCOMPARE(line->accessibleName(), QStringLiteral("运行日志：") + native);
    QVERIFY(line->text().contains(QStringLiteral("运行日志：")));
    // Below the pages, inside the window, and the path shortened to the line's width.
    QVERIFY(line->geometry().top() >= child<QWidget>(window, "高级选择夹1")->geometry().bottom());
    QVERIFY(window->rect().contains(line->geometry()));
    // A size hint no wider than the label shows the text was shortened to fit.
    QVERIFY(line->sizeHint().width() <= line->width());
    QVERIFY(window->grab().save(QStringLiteral(SCREENSHOT_DIR "/signin-log-footer.png")));

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    // A click past the caption's width lands on the path part of the line rather than on the
    // caption.
    const int caption_width = QFontMetrics(line->font()).horizontalAdvance(QStringLiteral("运行日志："));
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(caption_width + 20, line->height() / 2));
    // The handler is removed right after the click, before anything else can open a file address.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    shell::close_program_log();
    // The opened address is the log's folder, not the log file itself.
    QCOMPARE(catcher.opened, QUrl::fromLocalFile(QFileInfo(QString::fromStdString(log_path)).absolutePath()));
  }

  void page_buttons_switch_pages_and_looks_and_fetch_a_register_captcha() {
    SignInWindow* window = open_window();
    auto* pages = child<QStackedWidget>(window, "高级选择夹1");
    auto* login_tab = child<shell::PictureButton>(window, "图形按钮1");
    auto* register_tab = child<shell::PictureButton>(window, "图形按钮2");
    auto* register_captcha = child<QLabel>(window, "图片框5");
    // At opening the login page is selected and the register captcha has not been fetched yet.
    QVERIFY(login_tab->look().contains("login_selected"));
    QVERIFY(register_tab->look().contains("register_unselected"));
    QVERIFY(register_captcha->pixmap().isNull());

    QTest::mouseClick(register_tab, Qt::LeftButton);
    QCOMPARE(pages->currentIndex(), 1);
    QVERIFY(register_tab->look().contains("register_selected"));
    QVERIFY(login_tab->look().contains("login_unselected"));
    QTRY_VERIFY(picture_key(register_captcha) != 0);
    const qint64 first = picture_key(register_captcha);
    // The register captcha uses register_cookies, a jar apart from the login cookies.
    const std::string first_code = service_->captcha_code(session().register_cookies.snapshot());
    QVERIFY(!first_code.empty());
    // A second press on the same page fetches another captcha.
    QTest::mouseClick(register_tab, Qt::LeftButton);
    QTRY_VERIFY(picture_key(register_captcha) != first && picture_key(register_captcha) != 0);

    QTest::mouseClick(login_tab, Qt::LeftButton);
    QCOMPARE(pages->currentIndex(), 0);
    QVERIFY(login_tab->look().contains("login_selected"));
    QVERIFY(register_tab->look().contains("register_unselected"));
  }

  void register_page_shows_its_pictures_whenever_it_is_shown() {
    SignInWindow* window = open_window();
    QVERIFY(!child<QLabel>(window, "图片框3")->pixmap().isNull());  // the login page's, from the start
    auto* background = child<QLabel>(window, "图片框4");
    auto* register_button = child<shell::PictureButton>(window, "图形按钮4");
    QTest::mouseClick(child<shell::PictureButton>(window, "图形按钮2"), Qt::LeftButton);
    QTRY_VERIFY(picture_key(child<QLabel>(window, "图片框5")) != 0);
    QVERIFY(!background->pixmap().isNull());
    // The register background fills the stacked widget, 274 by 293.
    QCOMPARE(background->pixmap().size(), QSize(274, 293));
    QVERIFY(register_button->look().contains("button_register"));
    // Back and forth again: the pictures stay.
    QTest::mouseClick(child<shell::PictureButton>(window, "图形按钮1"), Qt::LeftButton);
    QTest::mouseClick(child<shell::PictureButton>(window, "图形按钮2"), Qt::LeftButton);
    QTRY_VERIFY(picture_key(child<QLabel>(window, "图片框5")) != 0);
    QVERIFY(!background->pixmap().isNull());
    QVERIFY(register_button->look().contains("button_register"));
  }

  void registration_checks_report_the_first_empty_box() {
    SignInWindow* window = open_window();
    QTest::mouseClick(child<shell::PictureButton>(window, "图形按钮2"), Qt::LeftButton);
    QTRY_VERIFY(picture_key(child<QLabel>(window, "图片框5")) != 0);
    auto* register_button = child<shell::PictureButton>(window, "图形按钮4");
    // Each round fills the box whose message just came, so the next click must report the next
    // box.
    const char* boxes[] = {"编辑框4", "编辑框5", "编辑框6", "编辑框7"};
    const QStringList messages = {QStringLiteral("请输入您要注册的账号。"), QStringLiteral("请输入您注册账号的密码。"),
                                  QStringLiteral("请输入您要设定的邮箱地址。"), QStringLiteral("请输入验证码信息。")};
    for (int i = 0; i < 4; ++i) {
      boxes_.clear();
      QTest::mouseClick(register_button, Qt::LeftButton);
      QCOMPARE(boxes_.texts(), QStringList{messages[i]});
      child<QLineEdit>(window, boxes[i])->setText(QStringLiteral(" "));  // blanks count as content
    }
  }

  void registration_with_awkward_password_then_sign_in_with_it() {
    SignInWindow* window = open_window();
    QTest::mouseClick(child<shell::PictureButton>(window, "图形按钮2"), Qt::LeftButton);
    QTRY_VERIFY(picture_key(child<QLabel>(window, "图片框5")) != 0);
    // The process id keeps the name unused across runs against the same service; the password
    // mixes characters that need percent-encoding with one Chinese character.
    const QString name = QStringLiteral("new%1").arg(::getpid());
    const QString password = QStringLiteral("p+ss&w=rd%20密");
    child<QLineEdit>(window, "编辑框4")->setText(name);
    child<QLineEdit>(window, "编辑框5")->setText(password);
    child<QLineEdit>(window, "编辑框6")->setText(QStringLiteral("someone@example.com"));
    child<QLineEdit>(window, "编辑框7")->setText(
        QString::fromStdString(service_->captcha_code(session().register_cookies.snapshot())));
    QTest::mouseClick(child<shell::PictureButton>(window, "图形按钮4"), Qt::LeftButton);
    // The worker reports from its own thread; the login page is selected around the message.
    QTRY_COMPARE(boxes_.texts(), QStringList{QStringLiteral("注册成功，请返回登录")});
    QTRY_COMPARE(child<QStackedWidget>(window, "高级选择夹1")->currentIndex(), 0);
    // The tab bar says so too, and the new account waits in the login page's account box.
    QVERIFY(child<shell::PictureButton>(window, "图形按钮1")->look().contains("login_selected"));
    QVERIFY(child<shell::PictureButton>(window, "图形按钮2")->look().contains("register_unselected"));
    QCOMPARE(child<QLineEdit>(window, "编辑框1")->text(), name);
    // Focus goes to the password box, since the account box is already filled with the new name.
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(window, "编辑框2"));

    // The service stored exactly the password that was typed.
    type_login(window, name, password, current_code());
    boxes_.clear();
    QCOMPARE(sign_in_and_wait(window), name);
  }

  void refused_registration_shows_the_service_message_and_stays_on_the_page() {
    SignInWindow* window = open_window();
    QTest::mouseClick(child<shell::PictureButton>(window, "图形按钮2"), Qt::LeftButton);
    QTRY_VERIFY(picture_key(child<QLabel>(window, "图片框5")) != 0);
    auto* captcha = child<QLabel>(window, "图片框5");
    const qint64 picture_before = picture_key(captcha);
    // demo already exists, so the service refuses the name.
    child<QLineEdit>(window, "编辑框4")->setText(testsupport::kDemoUser);
    child<QLineEdit>(window, "编辑框5")->setText(QStringLiteral("x"));
    child<QLineEdit>(window, "编辑框6")->setText(QStringLiteral("a@example.com"));
    child<QLineEdit>(window, "编辑框7")->setText(
        QString::fromStdString(service_->captcha_code(session().register_cookies.snapshot())));
    QTest::mouseClick(child<shell::PictureButton>(window, "图形按钮4"), Qt::LeftButton);
    QTRY_COMPARE(boxes_.texts(), QStringList{QStringLiteral("该账号已被注册，请换一个")});
    // The attempt spent the register captcha: a new picture and an empty code box.
    QTRY_VERIFY(picture_key(captcha) != picture_before && picture_key(captcha) != 0);
    QVERIFY(child<QLineEdit>(window, "编辑框7")->text().isEmpty());
    // A refused registration stays on the register page.
    QCOMPARE(child<QStackedWidget>(window, "高级选择夹1")->currentIndex(), 1);
  }

  void a_reply_that_cannot_be_read_is_said_to_be_one() {
    SignInWindow* window = open_window();
    type_login(window, testsupport::kDemoUser, testsupport::kDemoPassword, current_code());
    // The sign-in reply is garbage, as opposed to the no-reply case above.
    service_->set_fault("/zb_users/plugin/tavro_us/cmd.php", "garbage");
    QTest::mouseClick(child<shell::PictureButton>(window, "图形按钮3"), Qt::LeftButton);
    QTRY_COMPARE(boxes_.texts(), QStringList{QStringLiteral("服务器返回了无法识别的内容，请稍后重试。")});
    QVERIFY(workspace_windows().isEmpty());
  }

  void registration_answer_after_the_window_is_gone_is_only_shown() {
    QPointer<SignInWindow> window = open_window();
    QTest::mouseClick(child<shell::PictureButton>(window, "图形按钮2"), Qt::LeftButton);
    QTRY_VERIFY(picture_key(child<QLabel>(window, "图片框5")) != 0);
    child<QLineEdit>(window, "编辑框4")->setText(QStringLiteral("late%1").arg(::getpid()));
    child<QLineEdit>(window, "编辑框5")->setText(QStringLiteral("pw"));
    child<QLineEdit>(window, "编辑框6")->setText(QStringLiteral("late@example.com"));
    child<QLineEdit>(window, "编辑框7")->setText(
        QString::fromStdString(service_->captcha_code(session().register_cookies.snapshot())));
    // Only the registration request stalls, so the captcha and checks before it behave normally.
    service_->set_fault("/zb_users/plugin/tavro_us/cmd.php?act=reg", "stall", 3);
    QTest::mouseClick(child<shell::PictureButton>(window, "图形按钮4"), Qt::LeftButton);
    QTest::qWait(1000);  // the worker has read the boxes and waits for the stalled reply
    // The window is deleted while the worker still waits; its later answer is still shown as a
    // message.
    delete window;
    QTRY_COMPARE_WITH_TIMEOUT(boxes_.texts(), QStringList{QStringLiteral("注册成功，请返回登录")}, 10000);
  }

  void accepted_update_offer_hands_over_to_the_update_window() {
    account::config::write_value(account::config::kUserNameKey, testsupport::kDemoUser);
    const updater::UpdateManifest manifest =
        updater::read_manifest(text::gbk("版本号：【2.4】\r\n更新内容：【新版本】\r\n"));
    // An Accepted result with a parsed manifest makes the opening close the sign-in window and
    // open the update window instead of waiting for a sign-in.
    QPointer<SignInWindow> window = open_with_check({updater::UpdateCheckResult::Outcome::Accepted, manifest});
    QVERIFY(window);  // closing waits until the opening has run to its end
    QVERIFY(!window->isVisible());
    // The remembered account was still read into the closing window.
    QCOMPARE(child<QLineEdit>(window, "编辑框1")->text(), QString(testsupport::kDemoUser));
    // The window is deleted later, once the opening has finished.
    QTRY_VERIFY(window.isNull());
    int update_windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->inherits("updater::UpdateWindow") && w->isVisible()) ++update_windows;
    }
    QCOMPARE(update_windows, 1);
    // Handing over to the update window is not an end: neither end_program nor force_exit was
    // called.
    QCOMPARE(orderly_ends_ + forced_exits_, 0);
  }

 private:
  // The program's opening with a check that finds our own version published.
  SignInWindow* open_window() {
    // Outcome::Current means the check found nothing newer, so the opening goes on to the sign-in
    // window.
    SignInWindow* window = open_with_check({updater::UpdateCheckResult::Outcome::Current, {}});
    if (window == nullptr || !QTest::qWaitForWindowExposed(window)) qFatal("the sign-in window did not show");
    // The captcha comes from a worker, after the window has shown.
    if (!QTest::qWaitFor([&] { return picture_key(child<QLabel>(window, "图片框1")) != 0; }))
      qFatal("no login captcha came");
    // A window is returned only once it is exposed and its first captcha has arrived, so tests may
    // read the code at once.
    return window;
  }

  // Whether the login captcha is fetched ahead, as the program does before the window system
  // comes up.
  enum class Prefetch { None, LoginCaptcha };

  // Resets both counters, then builds a conductor whose update fetch returns empty facts, whose
  // settle step returns the given result, and whose two ends only count instead of ending the test
  // process.
  SignInWindow* open_with_check(const updater::UpdateCheckResult& check, Prefetch prefetch = Prefetch::None) {
    orderly_ends_ = 0;
    forced_exits_ = 0;
    app::ConductorParts parts;
    parts.fetch_update = [] { return updater::UpdateFacts{}; };
    parts.settle_update = [check](const updater::UpdateFacts&) { return check; };
    parts.end_program = [this] { ++orderly_ends_; };
    parts.force_exit = [this] { ++forced_exits_; };
    conductor_ = std::make_unique<app::Conductor>(std::move(parts));
    // The prefetch starts on the new conductor's session before open(), as the program does.
    if (prefetch == Prefetch::LoginCaptcha) account::prefetch_login_captcha(conductor_->session());
    // The spy is created before open() so a signal emitted during the opening is not missed.
    QSignalSpy opened(conductor_.get(), &app::Conductor::opening_finished);
    conductor_->open();
    if (!opened.wait(10000)) qFatal("the opening did not finish");
    // After the opening there may be no sign-in window, in which case this returns null.
    return sign_in_window();
  }

  // The code comes from the service by the login cookie snapshot, so after each new captcha it
  // must be read again.
  std::string current_code() const { return service_->captcha_code(session().cookies.snapshot()); }

  void type_login(QWidget* window, const QString& user, const QString& password, const std::string& code) {
    child<QLineEdit>(window, "编辑框1")->setText(user);
    child<QLineEdit>(window, "编辑框2")->setText(password);
    child<QLineEdit>(window, "编辑框3")->setText(QString::fromStdString(code));
  }

  // Signs in, waits for the hand-over and closes the workspace window again; returns the
  // user name the workspace window showed.
  QString sign_in_and_wait(SignInWindow* window) {
    // The window deletes itself after the hand-over; the guard turning null is the sign the
    // sign-in finished.
    QPointer<SignInWindow> guard = window;
    QTest::mouseClick(child<shell::PictureButton>(window, "图形按钮3"), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return guard.isNull(); })) qFatal("the sign-in window stayed open");
    if (workspace_windows().size() != 1) qFatal("no workspace window after the sign-in");
    const QString shown = child<QLabel>(workspace_windows().first(), "透明标签_用户名")->text();
    // Deleting the workspace windows here lets the next opening in the same test start with none.
    for (auto* ws : workspace_windows()) delete ws;
    return shown;
  }

  // The session record of the conductor that opened the window.
  shell::SessionState& session() const { return *conductor_->session(); }

  // Each test's temporary folder, so the file starts absent unless a test writes it.
  std::string config_file() const { return config_dir_->file("Config.ini"); }
  // Reads the User section of Config.ini directly, bypassing account::config, to see what is
  // stored on disk, scrambled values included.
  std::string raw_config(const char* key) const { return account::profile::read_string(config_file(), "User", key); }

  std::unique_ptr<testsupport::ReferenceService> service_;
  // Replaced by each opening, so session() always refers to the latest opening's record.
  std::unique_ptr<app::Conductor> conductor_;
  // Counted by the end_program and force_exit lambdas; both are reset at each opening.
  int orderly_ends_ = 0;
  int forced_exits_ = 0;
  std::unique_ptr<accounttest::TempFolder> config_dir_;
  BoxRecorder boxes_;
};

// QTEST_MAIN builds the application object the widgets need and runs the slots; the moc include is
// needed because Q_OBJECT classes are declared in this file.
QTEST_MAIN(SignInWindowTest)
#include "sign_in_window_test.moc"
