// The main window on the offscreen platform, signed in against the reference service over
// HTTPS. The watchdog's forced exit runs in a child process: this executable started again
// with --watchdog-child.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "app/conductor.h"
#include "shell/code_pages.h"
#include "shell/gui/application.h"
#include "shell/gui/message_box.h"
#include "shell/gui/qt_text.h"
#include "shell/session_state.h"
#include "signed_in_session.h"
#include "support/accessible_tree.h"
#include "support/box_recorder.h"
#include "support/controls.h"
#include "support/http_fetch.h"
#include "support/reference_service.h"
#include "web/codecs.h"
#include "web/reply_readers.h"
#include "web/service_api.h"
#include "workspace/draft_store.h"
#include "workspace/gui/workspace_window.h"
#include "workspace/history_store.h"

using workspace::WorkspaceWindow;

namespace {

// Longest wait for one rewrite pass here, well above the 1 s stall of
// pressesWhileAPassRunsStartNothing and the 2 s of the announcement test.
constexpr int kRewriteWaitMs = 15000;

using testsupport::control;

// Types each character as a key press carrying its text (keyClicks takes Latin-1 only).
void type_text(QWidget* widget, const QString& text) {
  // Each key is sent straight to the widget and handled before the call returns, so labels can be
  // checked at once.
  for (QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QString label_text(QWidget* window, const char* name) { return control<QLabel>(window, name)->text(); }

using testsupport::BoxRecorder;

// The status line's announcements, as the accessibility bridge would receive them.
QStringList& announced() {
  // A function-local static so record_announcement, a plain function handed to QAccessible, can
  // reach it without captures.
  static QStringList values;
  return values;
}

void record_announcement(QAccessibleEvent* event) {
  // The type check is what the cast below relies on.
  if (event->type() != QAccessible::ValueChanged) return;
  if (event->object() == nullptr || event->object()->objectName() != QStringLiteral("透明标签4")) return;
  announced() << static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
}

// A key as the keyboard delivers it: to the control with the focus, else to the window.
void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Falls back to the window when no widget has focus, e.g. after the first Esc took the focus out
  // of a text box.
  QWidget* target = QApplication::focusWidget();
  QTest::keyClick(target != nullptr ? target : window, key, modifiers);
}

// As in the slow service test: installed as the https handler, it keeps the URLs the window would
// open in a browser.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls.append(url); }
};

// The session the parent signed in, handed over through the environment.
void fill_session_from_parent(shell::SessionState& session) {
  // The child sends no sign-in request of its own, so cookies, token and VIP state come from the
  // parent's sign-in.
  session.cookies.assign(qEnvironmentVariable("WS_COOKIES").toStdString());
  session.csrf_token = qEnvironmentVariable("WS_TOKEN").toStdString();
  session.is_vip.store(1);
}

// The watchdog child: a window on a session handed over by the parent, a short watchdog
// period, boxes printed to stdout. Returns 3 only if the message loop ever ends by itself.
int run_watchdog_child(int argc, char** argv) {
  QApplication app(argc, argv);
  shell::apply_application_look();
  web::service::override_origin_for_testing(qEnvironmentVariable("WS_ORIGIN").toStdString());
  // Each box goes to stdout as BOX: and its text in UTF-8, the form the parent counts and
  // compares.
  shell::set_box_script([](const shell::BoxRequest& request) {
    std::printf("BOX:%s\n", text::gbk_to_utf8(request.text).c_str());
    std::fflush(stdout);
    return shell::BoxAnswer::Ok;
  });
  // Set before the conductor builds the window, so this window's session check runs every 200 ms.
  WorkspaceWindow::set_watchdog_period_for_testing(200);
  // The window as the conductor opens it after a sign-in, wired to the real forced exit.
  app::Conductor conductor;
  fill_session_from_parent(*conductor.session());
  conductor.open_workspace(QStringLiteral("vip"));
  // READY tells the parent the window is open and its check running.
  std::printf("READY\n");
  std::fflush(stdout);
  // The parent expects exit code 0 from the watchdog's forced exit, so leaving the loop any other
  // way shows in its check as 3.
  QApplication::exec();
  return 3;
}

// The text the draft child types, one character every few milliseconds.
QString draft_text() {
  QString text;
  // Lines 第0段 to 第9段 have 22 characters and the 30 from 第10段 on have 23: 220 + 690 = 910. At one
  // character per 5 ms the typing lasts about 4.5 s or more.
  for (int i = 0; i < 40; ++i) text += QStringLiteral("第%1段：今天天气很好，我们一起去公园散步。\n").arg(i);
  return text;
}

// The draft child: a signed-in window whose writer types steadily; it says after every
// save how long the saved article was. The test ends it with SIGKILL in the middle of typing.
int run_draft_child(int argc, char** argv) {
  QApplication app(argc, argv);
  workspace::override_draft_store_path_for_testing(qEnvironmentVariable("WS_DRAFTS").toStdString());
  // Never deleted: the process ends only when the parent kills it.
  auto* window = new WorkspaceWindow(std::make_shared<shell::SessionState>());
  window->set_user_name("writer");
  window->show();
  auto* article = control<QPlainTextEdit>(window, "超级编辑框1");
  QObject::connect(window, &WorkspaceWindow::draft_saved, [](const QString& saved) {
    // Length in UTF-16 units; the parent compares it with the restored draft after turning CR LF
    // back into \n.
    std::printf("SAVED %lld\n", static_cast<long long>(saved.size()));
    std::fflush(stdout);
  });
  const QString text = draft_text();
  auto* typing = new QTimer(window);
  QObject::connect(typing, &QTimer::timeout, [article, text, typing] {
    // The typed length is also the index of the next character, so each tick appends exactly one,
    // and typing stops when all 910 are in.
    const int typed = static_cast<int>(article->toPlainText().size());
    if (typed >= text.size()) return typing->stop();
    // Appends at the end wherever the cursor was left.
    article->moveCursor(QTextCursor::End);
    article->insertPlainText(text.mid(typed, 1));
  });
  typing->start(5);
  return QApplication::exec();
}

// The closing child: the whole program around a window whose rewrite is stuck in a stalled
// request when Esc (twice: out of the article box, then the window) closes the window. The process must end at once with exit code 0.
int run_closing_child(int argc, char** argv) {
  // Set before the application starts, so the window's rewrite goes to the parent's reference
  // service.
  web::service::override_origin_for_testing(qEnvironmentVariable("WS_ORIGIN").toStdString());
  auto session = std::make_shared<shell::SessionState>();
  fill_session_from_parent(*session);
  shell::run_application(argc, argv, [session] {
    auto* window = new WorkspaceWindow(session);
    window->show();
    control<QPlainTextEdit>(window, "超级编辑框1")->setPlainText(QStringLiteral("卡住的请求"));
    // The parent has stalled the rewrite for 10 s, so this press leaves a request waiting; PRESSED
    // is the only line the parent expects.
    QTest::mouseClick(control<QPushButton>(window, "按钮1"), Qt::LeftButton);
    std::printf("PRESSED\n");
    std::fflush(stdout);
    // The first Esc leaves the article box, the second closes the window.
    QTimer::singleShot(500, window, [window] {
      QTest::keyClick(control<QPlainTextEdit>(window, "超级编辑框1"), Qt::Key_Escape);
      QTest::keyClick(window, Qt::Key_Escape);
    });
  });
}

QProcess* start_child(QProcess& child, const char* mode, const std::string& origin,
                      const testsupport::ReferenceService::SignedIn& signed_in) {
  // WS_ORIGIN, WS_COOKIES and WS_TOKEN carry the service and the parent's sign-in to
  // fill_session_from_parent; the platform is forced to offscreen.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("WS_ORIGIN"), QString::fromStdString(origin));
  env.insert(QStringLiteral("WS_COOKIES"), QString::fromStdString(signed_in.cookies));
  env.insert(QStringLiteral("WS_TOKEN"), QString::fromStdString(signed_in.token));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(env);
  // Runs this same executable with the mode flag main dispatches on.
  child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
  return &child;
}

}  // namespace

// Each test opens fresh windows on sessions signed in against the reference service, and the box
// recorder and URL catcher collect what the windows show and open. init gives every test its own
// draft and history files. The three child modes run in separate processes started through
// start_child.
class WorkspaceWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testsupport::ReferenceService> svc_;
  std::string drafts_path_;
  BoxRecorder boxes_;
  UrlCatcher browser_;
  std::shared_ptr<shell::SessionState> session_;  // the last window's

  std::unique_ptr<WorkspaceWindow> open_window_as(const char* user, const char* password) {
    session_ = workspace_test::new_signed_in_session(*svc_, user, password);
    auto window = std::make_unique<WorkspaceWindow>(session_);
    window->set_user_name(user);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
    return window;
  }
  std::unique_ptr<WorkspaceWindow> open_vip_window() {
    return open_window_as(testsupport::kVipUser, testsupport::kVipPassword);
  }

  // The VIP endpoint's answer to a request body, asked directly with the session's cookies.
  std::string service_answer(const std::string& body) {
    testsupport::FetchRequest request;
    request.method = "POST";
    request.url = svc_->origin() + web::service::kRewriteVip.path;
    request.body = body;
    request.cookie = session_->cookies.snapshot();
    const std::string reply = testsupport::fetch(request).body;
    // The text runs from just after "text":" up to the next "}.
    return web::decode_u_escapes(web::text_between(reply, "\"text\":\"", "\"}"));
  }

  // A click on 按钮1, the way the user starts a pass.
  void press_rewrite(QWidget* window) { QTest::mouseClick(control<QPushButton>(window, "按钮1"), Qt::LeftButton); }

 private slots:
  void initTestCase() {
    shell::apply_application_look();
    // As in the slow service test: the origin is overridden before any sign-in or window, and the
    // recorder and https handler are in place before any window can use them.
    svc_ = std::make_unique<testsupport::ReferenceService>();
    web::service::override_origin_for_testing(svc_->origin());
    boxes_.install();
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser_, "open");
  }

  void cleanupTestCase() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    shell::set_box_script(nullptr);
    svc_.reset();
  }

  void init() {
    svc_->clear_faults();  // a fault one test set and did not use up never reaches the next
    boxes_.clear();
    browser_.urls.clear();
    // Every test keeps its drafts in a file of its own, never in the user's data folder.
    static int test_number = 0;
    // E.g. <temp>/workspace-drafts-4242-3/drafts.sqlite for the third test of process 4242; the
    // history file sits in the same folder so cleanup removes both.
    drafts_path_ = (std::filesystem::temp_directory_path() /
                    ("workspace-drafts-" + std::to_string(::getpid()) + "-" + std::to_string(++test_number)) /
                    "drafts.sqlite")
                       .string();
    workspace::override_draft_store_path_for_testing(drafts_path_);
    workspace::override_history_store_path_for_testing(
        (std::filesystem::path(drafts_path_).parent_path() / "history.sqlite").string());
  }

  void cleanup() {
    workspace::override_draft_store_path_for_testing({});
    workspace::override_history_store_path_for_testing({});
    // Windows keeps a file that is still open (the history stays open for the process).
    std::error_code still_open;
    // The error_code overload makes remove_all report a failure there instead of throwing.
    std::filesystem::remove_all(std::filesystem::path(drafts_path_).parent_path(), still_open);
  }

  void theArticleComesBackAtTheNextSignInOfTheSameAccountOnly() {
    {
      auto window = open_vip_window();
      // Made before typing so the save it waits for cannot be missed.
      QSignalSpy saved(window.get(), &WorkspaceWindow::draft_saved);
      auto* article = control<QPlainTextEdit>(window.get(), "超级编辑框1");
      article->setFocus();
      // With the Return below, the article becomes 未写完的文章\n第二段.
      type_text(article, QStringLiteral("未写完的文章"));
      QTest::keyClick(article, Qt::Key_Return);
      type_text(article, QStringLiteral("第二段"));
      // Saved about a second after the typing stops, without any other action.
      QVERIFY(saved.wait(1500));
      // A pass after the save gives a result the next window is expected to show too.
      press_rewrite(window.get());
      QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("转换成功"), kRewriteWaitMs);
    }
    auto window = open_vip_window();
    QCOMPARE(control<QPlainTextEdit>(window.get(), "超级编辑框1")->toPlainText(), QStringLiteral("未写完的文章\n第二段"));
    QCOMPARE(control<QPlainTextEdit>(window.get(), "超级编辑框2")->toPlainText(), QStringLiteral("未写完的文章\n第二段"));
    QVERIFY(!control<QPlainTextEdit>(window.get(), "超级编辑框3")->toPlainText().isEmpty());
    // 未写完的文章 (6) + a break counted as CR LF (2) + 第二段 (3) = 11, in both labels.
    QCOMPARE(label_text(window.get(), "透明标签_之前"), QStringLiteral("11"));
    QCOMPARE(label_text(window.get(), "透明标签_字数统计"), QStringLiteral("11"));

    // Another account sees nothing of it.
    auto other = open_window_as(testsupport::kDemoUser, testsupport::kDemoPassword);
    QVERIFY(control<QPlainTextEdit>(other.get(), "超级编辑框1")->toPlainText().isEmpty());
    QVERIFY(control<QPlainTextEdit>(other.get(), "超级编辑框3")->toPlainText().isEmpty());
    // The demo window is closed before the VIP window's draft is emptied.
    other.reset();

    // An emptied article box empties the draft.
    QSignalSpy saved(window.get(), &WorkspaceWindow::draft_saved);
    // Clearing the box is an edit like any other and brings a save.
    control<QPlainTextEdit>(window.get(), "超级编辑框1")->clear();
    QVERIFY(saved.wait(1500));
    window.reset();
    // An emptied article leaves no draft for the account, not an empty one.
    QVERIFY(!workspace::DraftStore(drafts_path_).load(testsupport::kVipUser).has_value());
  }

  void aKillInTheMiddleOfTypingKeepsTheLastSavedDraftWhole() {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WS_DRAFTS"), QString::fromStdString(drafts_path_));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    // The same executable in --draft-child mode, with its draft store at this test's path.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--draft-child")});
    QVERIFY(child.waitForStarted());
    QByteArray output;
    long long last_saved = -1;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          output += child.readAllStandardOutput();
          // Three SAVED lines mean the draft has been written several times while typing goes on.
          return output.count("SAVED ") >= 3;
        }(),
        15000);
    child.kill();  // SIGKILL, or TerminateProcess on Windows: typing goes on until this instant
    QVERIFY(child.waitForFinished(5000));
    // CrashExit because the child was killed, not ended.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // Lines written before the kill are still in the pipe and are read here.
    output += child.readAllStandardOutput();
    for (const QByteArray& line : output.split('\n')) {
      // The last SAVED line gives the length of the latest save the child announced.
      if (line.startsWith("SAVED ")) last_saved = line.mid(6).toLongLong();
    }

    const std::optional<workspace::Draft> draft = workspace::DraftStore(drafts_path_).load("writer");
    QVERIFY(draft.has_value());
    QString restored = shell::from_gbk(draft->article);
    restored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A prefix of the typed text, so the file holds a complete earlier state of the article.
    QVERIFY2(draft_text().startsWith(restored), "the draft is not a whole prefix of what was typed");
    // Not shorter than the last announced save; a save after the last line read may make it
    // longer.
    QVERIFY(restored.size() >= last_saved);

    // The next sign-in of the same account brings it back into the article box.
    auto window = std::make_unique<WorkspaceWindow>(
        workspace_test::new_signed_in_session(*svc_, testsupport::kVipUser, testsupport::kVipPassword));
    // The draft is tied to the name given here, writer, as in the child, not to the account the
    // session signed in.
    window->set_user_name("writer");
    QCOMPARE(control<QPlainTextEdit>(window.get(), "超级编辑框1")->toPlainText(), restored);
  }

  void controlsSitAtTheirPlacesAndStartEmpty() {
    auto window = open_window_as(testsupport::kDemoUser, testsupport::kDemoPassword);
    // Fixed size, frameless, no title.
    QCOMPARE(window->size(), QSize(999, 760));
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window->isWindow());
    QVERIFY(window->windowTitle().isEmpty());
    // Centred on the available screen area to within 2 pixels.
    const QPoint off_centre = window->geometry().center() - window->screen()->availableGeometry().center();
    QVERIFY2(off_centre.manhattanLength() <= 2, "the window is not centred");

    const struct {
      const char* name;
      QRect place;
    } places[] = {
        {"图形按钮4", {0, 0, 130, 38}},        {"透明标签2", {360, 11, 176, 16}},
        {"透明标签_用户组", {653, 7, 56, 24}},  {"透明标签_用户名", {751, 7, 81, 24}},
        {"图形按钮1", {822, 0, 56, 38}},        {"图形按钮2", {882, 0, 55, 38}},
        {"图形按钮3", {944, 0, 58, 38}},        {"超级编辑框1", {24, 88, 952, 256}},
        {"透明标签_字数统计", {268, 352, 42, 16}}, {"透明标签1", {458, 349, 76, 24}},
        {"组合框1", {542, 352, 144, 20}},       {"按钮1", {724, 346, 130, 32}},
        {"透明标签4", {871, 354, 113, 14}},     {"透明标签_之前", {385, 410, 41, 24}},
        {"透明标签_之后", {880, 409, 40, 24}},  {"超级编辑框2", {23, 448, 465, 280}},
        {"超级编辑框3", {528, 448, 456, 280}},  {"透明标签3", {11, 740, 200, 16}},
        {"透明标签_到期时间", {816, 735, 176, 24}},
    };
    // Each geometry is relative to the window.
    for (const auto& [name, place] : places) QCOMPARE(control<QWidget>(window.get(), name)->geometry(), place);

    // Plain text only, so text such as the user name is shown as written and never as markup.
    for (QLabel* label : window->findChildren<QLabel*>()) QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label_text(window.get(), "透明标签2"), QStringLiteral("WEB网页在线版已上线欢迎使用"));
    QCOMPARE(label_text(window.get(), "透明标签1"), QStringLiteral("重写模式选择"));
    QVERIFY(label_text(window.get(), "透明标签3").startsWith(QStringLiteral("有任何疑问可联系客服QQ：")));
    QCOMPARE(label_text(window.get(), "透明标签_用户名"), QStringLiteral("demo"));
    for (const char* empty : {"透明标签_字数统计", "透明标签4", "透明标签_之前", "透明标签_之后"})
      QVERIFY2(label_text(window.get(), empty).isEmpty(), empty);

    auto* modes = control<QComboBox>(window.get(), "组合框1");
    QVERIFY(!modes->isEditable());
    QCOMPARE(modes->count(), 3);
    QCOMPARE(modes->currentText(), QStringLiteral("V1正常润色"));
    QCOMPARE(modes->itemText(1), QStringLiteral("V2中度润色"));
    QCOMPARE(modes->itemText(2), QStringLiteral("V3变态润色"));
    QCOMPARE(control<QPushButton>(window.get(), "按钮1")->text(), QStringLiteral("一键智能辅助写作"));

    // 时钟1 runs the once-a-minute session check and 时钟2 the notice colour every 200 ms.
    auto* watchdog = control<QTimer>(window.get(), "时钟1");
    auto* colours = control<QTimer>(window.get(), "时钟2");
    QVERIFY(watchdog->isActive());
    QCOMPARE(watchdog->interval(), 60000);
    QVERIFY(colours->isActive());
    QCOMPARE(colours->interval(), 200);

    // The colour timer draws a new colour for the notice on its ticks.
    QSet<QString> seen;
    // Six samples 210 ms apart, each a little over one tick. At least 3 different style sheets are
    // required, so a colour that comes up twice does not fail the test.
    for (int i = 0; i < 6; ++i) {
      QTest::qWait(210);
      seen.insert(control<QLabel>(window.get(), "透明标签2")->styleSheet());
    }
    QVERIFY2(seen.size() >= 3, "the notice colour does not change");
  }

  void membershipLabelsFollowTheSignIn() {
    {
      auto window = open_window_as(testsupport::kDemoUser, testsupport::kDemoPassword);
      // demo signs in as a registered member, and the expiry label stays hidden.
      QCOMPARE(label_text(window.get(), "透明标签_用户组"), QStringLiteral("注册会员"));
      QVERIFY(!control<QLabel>(window.get(), "透明标签_到期时间")->isVisible());
    }
    auto window = open_vip_window();
    QCOMPARE(label_text(window.get(), "透明标签_用户组"), QStringLiteral("VIP会员"));
    auto* expiry = control<QLabel>(window.get(), "透明标签_到期时间");
    QVERIFY(expiry->isVisible());
    // kVipExpiry is Latin-1, hence fromLatin1.
    QCOMPARE(expiry->text(), QStringLiteral("VIP会员到期时间：") + QString::fromLatin1(testsupport::kVipExpiry));
    // The whole text fits; the label keeps its right edge at the bottom right.
    QVERIFY(expiry->fontMetrics().horizontalAdvance(expiry->text()) <= expiry->width());
    // 816 + 176 − 1 = 991, the right edge controlsSitAtTheirPlacesAndStartEmpty gives this label.
    QCOMPARE(expiry->geometry().right(), 991);
    QCOMPARE(expiry->y(), 735);
  }

  void countLabelFollowsTheArticle() {
    auto window = open_vip_window();
    auto* article = control<QPlainTextEdit>(window.get(), "超级编辑框1");
    article->setFocus();
    // 1999 letters and 中 make 2000: 中 counts as one character although GBK stores it in two bytes.
    article->setPlainText(QString(1999, QLatin1Char('a')) + QStringLiteral("中"));
    QCOMPARE(label_text(window.get(), "透明标签_字数统计"), QStringLiteral("2000"));
    article->moveCursor(QTextCursor::End);
    // One character over the limit.
    type_text(article, QStringLiteral("b"));
    QCOMPARE(label_text(window.get(), "透明标签_字数统计"), QStringLiteral("超额啦！"));
    // The warning fits its pill and leaves "字" beside it alone.
    auto* count = control<QLabel>(window.get(), "透明标签_字数统计");
    QVERIFY(count->fontMetrics().horizontalAdvance(count->text()) <= count->width());
    // Back to 2000, and the label shows the number again.
    QTest::keyClick(article, Qt::Key_Backspace);
    QCOMPARE(label_text(window.get(), "透明标签_字数统计"), QStringLiteral("2000"));

    article->clear();
    QCOMPARE(label_text(window.get(), "透明标签_字数统计"), QStringLiteral("0"));
    type_text(article, QStringLiteral("中文ab"));
    // 中文ab counts 4, one per character.
    QCOMPARE(label_text(window.get(), "透明标签_字数统计"), QStringLiteral("4"));
  }

  void aMultiParagraphArticleCountsAndTravelsWithCrLf() {
    auto window = open_vip_window();
    auto* article = control<QPlainTextEdit>(window.get(), "超级编辑框1");
    article->setFocus();
    // 50 a's, a Return and 49 b's: 50 + 2 + 49 = 101.
    type_text(article, QString(50, QLatin1Char('a')));
    QTest::keyClick(article, Qt::Key_Return);
    type_text(article, QString(49, QLatin1Char('b')));
    // The line break counts as the two characters CR LF.
    QCOMPARE(label_text(window.get(), "透明标签_字数统计"), QStringLiteral("101"));

    // The service charges a point per started 100 characters: 101 characters cost two, so
    // the break went out as %0D%0A (a bare line feed would make 100 and cost one).
    const long points_before = svc_->points(testsupport::kVipUser);
    press_rewrite(window.get());
    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("转换成功"), kRewriteWaitMs);
    QCOMPARE(points_before - svc_->points(testsupport::kVipUser), 2L);
    // The sent box shows the break as \n although it went out as CR LF.
    QCOMPARE(control<QPlainTextEdit>(window.get(), "超级编辑框2")->toPlainText(),
             QString(50, QLatin1Char('a')) + QLatin1Char('\n') + QString(49, QLatin1Char('b')));
    QCOMPARE(label_text(window.get(), "透明标签_之前"), QStringLiteral("101"));
  }

  void pressesWhileAPassRunsStartNothing() {
    auto window = open_vip_window();
    control<QPlainTextEdit>(window.get(), "超级编辑框1")->setPlainText(QStringLiteral("只付一次的文章"));
    auto* button = control<QPushButton>(window.get(), "按钮1");
    const long points_before = svc_->points(testsupport::kVipUser);
    // The reply is held 1 s, so the presses below land while the pass runs.
    svc_->set_fault(web::service::kRewriteVip.path, "stall", 1);
    press_rewrite(window.get());
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("正在改写…"));
    // A double click and two Ctrl+Enter on the window, all while the button is disabled.
    QTest::mouseDClick(button, Qt::LeftButton);
    QTest::keyClick(window.get(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("转换成功"), kRewriteWaitMs);
    // 300 ms for a second request, had one started, to be charged.
    QTest::qWait(300);
    QCOMPARE(points_before - svc_->points(testsupport::kVipUser), 1L);
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("一键智能辅助写作"));

    // Ctrl+Enter starts a pass as the button does.
    QTest::keyClick(control<QPlainTextEdit>(window.get(), "超级编辑框1"), Qt::Key_Return, Qt::ControlModifier);
    // Waits on the points, since 透明标签4 still shows 转换成功 from the first pass.
    QTRY_COMPARE_WITH_TIMEOUT(points_before - svc_->points(testsupport::kVipUser), 2L, kRewriteWaitMs);
    // Waited on so the window is idle when the test ends.
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), kRewriteWaitMs);
  }

  void aSessionCheckWithoutReplyKeepsTheProgramAndTriesAgain() {
    // 100 ms for this window only, as in the slow service test.
    WorkspaceWindow::set_watchdog_period_for_testing(100);
    auto window = open_vip_window();
    WorkspaceWindow::set_watchdog_period_for_testing(0);
    svc_->set_fault("/zb_users/plugin/tavro_us/json/Get.php", "break", 0, 2);
    QTRY_COMPARE(label_text(window.get(), "透明标签4"), QStringLiteral("无法连接，稍后重试"));
    // The tooltip says the check is tried again in a minute, and 时钟1 keeps running.
    QVERIFY(control<QLabel>(window.get(), "透明标签4")->toolTip().contains(QStringLiteral("一分钟后")));
    QVERIFY(control<QTimer>(window.get(), "时钟1")->isActive());
    // The first good tick clears the status; no message was shown.
    QTRY_VERIFY(label_text(window.get(), "透明标签4").isEmpty());
    // No box: an unanswered check is not treated as a sign-in elsewhere, which in
    // watchdogEndsTheProgramAfterSignInElsewhere raises a box and ends the program.
    QVERIFY(boxes_.texts().isEmpty());
    QVERIFY(control<QTimer>(window.get(), "时钟1")->isActive());
  }

  void aLongUserNameIsCutWithAnEllipsisAndShownWholeInTheTooltip() {
    auto window = open_vip_window();
    const QString name = QStringLiteral("一个非常非常长的用户名字abcdefghijklmnop");
    // set_user_name takes GBK bytes, hence to_gbk.
    window->set_user_name(shell::to_gbk(name));
    auto* label = control<QLabel>(window.get(), "透明标签_用户名");
    // U+2026 is the ellipsis character.
    QVERIFY(label->text().endsWith(QChar(0x2026)));
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    QCOMPARE(label->toolTip(), name);
    // A short name is shown whole again.
    window->set_user_name("vip");
    QCOMPARE(label->text(), QStringLiteral("vip"));
  }

  // Qt's own texts are in the interface's language: the article box's context menu among them.
  void theArticleBoxContextMenuSpeaksChinese() {
    auto window = open_vip_window();
    auto* article = control<QPlainTextEdit>(window.get(), "超级编辑框1");
    article->setPlainText(QStringLiteral("一段文字"));
    article->selectAll();
    // createStandardContextMenu leaves the menu to the caller; unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(article->createStandardContextMenu());
    QStringList texts;
    // & marks the mnemonic in action texts and is stripped before matching.
    for (QAction* action : menu->actions()) texts << action->text().remove(QLatin1Char('&'));
    QVERIFY2(texts.filter(QStringLiteral("复制")).size() == 1, qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY2(texts.filter(QStringLiteral("粘贴")).size() == 1, qPrintable(texts.join(QLatin1Char('|'))));
    // No English text is left.
    QVERIFY(texts.filter(QStringLiteral("Copy")).isEmpty());
  }

  void rewriteButtonChecksTheInput_data() {
    QTest::addColumn<QString>("article");
    QTest::addColumn<QString>("message");  // empty: accepted
    // An empty article is refused with a box.
    QTest::newRow("empty") << QString() << QStringLiteral("亲,内容不能为空的哦！");
    // One over the limit and refused.
    QTest::newRow("2001 characters") << QString(2001, QLatin1Char('x'))
                                     << QStringLiteral("亲,你输入的文字过多,为保证重写质量请低于2000字！");
    // 2000 Chinese characters: about 18 KB of form body once percent-encoded.
    QTest::newRow("2000 characters") << QString(2000, QChar(0x4E2D)) << QString();
    // Only spaces is not empty: it is sent.
    QTest::newRow("only spaces") << QStringLiteral("   ") << QString();
  }

  void rewriteButtonChecksTheInput() {
    QFETCH(QString, article);
    QFETCH(QString, message);
    auto window = open_vip_window();
    control<QPlainTextEdit>(window.get(), "超级编辑框1")->setPlainText(article);
    press_rewrite(window.get());

    // An empty message column marks an accepted article.
    if (!message.isEmpty()) {
      QCOMPARE(boxes_.texts(), QStringList{message});
      QTest::qWait(300);  // a pass started by mistake would have written by now
      QVERIFY(label_text(window.get(), "透明标签4").isEmpty());
      QVERIFY(label_text(window.get(), "透明标签_之前").isEmpty());
      return;
    }
    // The status is set within the click, before any reply.
    QCOMPARE(label_text(window.get(), "透明标签4"), QStringLiteral("内容转换中请稍后..."));
    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("转换成功"), kRewriteWaitMs);
    QCOMPARE(boxes_.texts(), QStringList());
    // 超级编辑框2 holds exactly the article that was sent.
    QCOMPARE(control<QPlainTextEdit>(window.get(), "超级编辑框2")->toPlainText(), article);
  }

  void registeredMemberIsHeldToV1() {
    auto window = open_window_as(testsupport::kDemoUser, testsupport::kDemoPassword);
    auto* modes = control<QComboBox>(window.get(), "组合框1");
    modes->setFocus();
    // End picks the last item, which for a registered member is refused with a box and put back to
    // V1.
    QTest::keyClick(modes, Qt::Key_End);  // the user picks "V3变态润色"
    QCOMPARE(boxes_.texts(), QStringList{QStringLiteral("你还不是VIP会员，注册会员请使用V1写作")});
    QCOMPARE(modes->currentText(), QStringLiteral("V1正常润色"));

    boxes_.clear();
    // V2 is refused too, with one box.
    QTest::keyClick(modes, Qt::Key_Down);  // "V2中度润色"
    QCOMPARE(boxes_.texts().size(), 1);
    QCOMPARE(modes->currentIndex(), 0);

    // The VIP window opens while the demo window is still open, and it picks V3 without a box.
    auto vip = open_vip_window();
    boxes_.clear();
    auto* vip_modes = control<QComboBox>(vip.get(), "组合框1");
    vip_modes->setFocus();
    QTest::keyClick(vip_modes, Qt::Key_End);
    QVERIFY(boxes_.texts().isEmpty());
    QCOMPARE(vip_modes->currentText(), QStringLiteral("V3变态润色"));
  }

  void vipRewriteInV3ShowsTheResultAndCounts() {
    auto window = open_vip_window();
    control<QPlainTextEdit>(window.get(), "超级编辑框1")->setPlainText(QStringLiteral("abc 中文"));
    // Index 2 is V3变态润色.
    control<QComboBox>(window.get(), "组合框1")->setCurrentIndex(2);
    press_rewrite(window.get());
    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("转换成功"), kRewriteWaitMs);

    // The same session asked directly for the same article in V3; the window's result must equal
    // this answer.
    const QString expected =
        shell::from_gbk(service_answer("Center=abc%20%E4%B8%AD%E6%96%87&Cate=3&vfcode="));
    QVERIFY(!expected.isEmpty());
    QCOMPARE(control<QPlainTextEdit>(window.get(), "超级编辑框2")->toPlainText(), QStringLiteral("abc 中文"));
    QCOMPARE(control<QPlainTextEdit>(window.get(), "超级编辑框3")->toPlainText(), expected);
    // abc 中文: three letters, a space and two Chinese characters make 6.
    QCOMPARE(label_text(window.get(), "透明标签_之前"), QStringLiteral("6"));
    QCOMPARE(label_text(window.get(), "透明标签_之后"), QString::number(expected.size()));
    QVERIFY(boxes_.texts().isEmpty());
  }

  void refusalWhenPointsRunOutOpensTheHomePage() {
    auto window = open_window_as(testsupport::kDemoUser, testsupport::kDemoPassword);
    // No points left for demo.
    svc_->set_points(testsupport::kDemoUser, 0);
    control<QPlainTextEdit>(window.get(), "超级编辑框1")->setPlainText(QStringLiteral("积分用完了"));
    press_rewrite(window.get());
    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("转换失败"), kRewriteWaitMs);
    // Restored at once so later tests that sign in as demo are not refused.
    svc_->set_points(testsupport::kDemoUser, 50);

    // The message names the service's host as the test reaches it (localhost on Windows).
    const QString host = QUrl(QString::fromStdString(svc_->origin())).host();
    QCOMPARE(boxes_.texts(), QStringList{QStringLiteral("伪原创失败，可能是积分不足导致请前往%1充值积分！").arg(host)});
    // The home page opens once, at the service's origin.
    QCOMPARE(browser_.urls, QList<QUrl>{QUrl(QString::fromStdString(svc_->origin()))});
    QVERIFY(control<QPlainTextEdit>(window.get(), "超级编辑框2")->toPlainText().isEmpty());
    QVERIFY(control<QPlainTextEdit>(window.get(), "超级编辑框3")->toPlainText().isEmpty());
    // The counts show 0 for the empty boxes.
    QCOMPARE(label_text(window.get(), "透明标签_之前"), QStringLiteral("0"));
    QCOMPARE(label_text(window.get(), "透明标签_之后"), QStringLiteral("0"));
  }

  void checkInShowsTheDecodedMessage() {
    auto window = open_vip_window();
    svc_->reset_checkin(testsupport::kVipUser);
    auto* check_in = control<QAbstractButton>(window.get(), "图形按钮1");
    // Its second picture shows while the mouse is over it.
    const QImage resting = check_in->grab().toImage();
    QTest::mouseMove(window.get(), check_in->geometry().center());
    QTRY_VERIFY(check_in->underMouse());
    QVERIFY(check_in->grab().toImage() != resting);
    // The answer comes back from a worker; the second check-in after the first one's answer.
    QTest::mouseClick(check_in, Qt::LeftButton);
    // Waits for the first answer before the second click: a click while the first still waits does
    // nothing, as the slow service test checks.
    QTRY_COMPARE(boxes_.texts().size(), 1);
    QTest::mouseClick(check_in, Qt::LeftButton);
    QTRY_COMPARE(boxes_.texts(), (QStringList{QStringLiteral("签到成功，获得10积分"),
                                              QStringLiteral("今天已经签到过了，明天再来吧")}));
  }

  void logoAndNoticeOpenTheHomePage() {
    auto window = open_vip_window();
    const QPoint where = window->pos();
    QTest::mouseClick(control<QAbstractButton>(window.get(), "图形按钮4"), Qt::LeftButton);
    // A press on the notice is enough to open the page.
    QTest::mousePress(control<QLabel>(window.get(), "透明标签2"), Qt::LeftButton);
    const QUrl home(QString::fromStdString(svc_->origin()));
    QCOMPARE(browser_.urls, (QList<QUrl>{home, home}));
    QVERIFY(window->isVisible());
    // Neither the click nor the press moved the window, so the logo and notice start no drag.
    QCOMPARE(window->pos(), where);
  }

  void backgroundDragMovesTheWindowAndTheBarMinimisesIt() {
    auto window = open_vip_window();
    const QPoint start = window->pos();
    // From 600,60 to 640,90: the window must move by the same 40, 30.
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(600, 60));
    QTest::mouseMove(window.get(), QPoint(640, 90));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(640, 90));
    QCOMPARE(window->pos(), start + QPoint(40, 30));

    // 图形按钮2 is the minimise button.
    QTest::mouseClick(control<QAbstractButton>(window.get(), "图形按钮2"), Qt::LeftButton);
    QTRY_VERIFY(window->isMinimized());
  }

  void escapeLeavesATextBoxFirstAndClosesTheWindowSecond_data() {
    QTest::addColumn<QString>("box");
    // Each box's name doubles as its row name.
    for (const char* box : {"超级编辑框1", "超级编辑框2", "超级编辑框3"}) QTest::newRow(box) << QString::fromUtf8(box);
  }

  void escapeLeavesATextBoxFirstAndClosesTheWindowSecond() {
    QFETCH(QString, box);
    auto window = open_vip_window();
    // Active so the keys reach the box with the focus.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto* edit = control<QPlainTextEdit>(window.get(), box.toUtf8().constData());
    edit->setFocus();
    QVERIFY(edit->hasFocus());
    // Typing and then Esc: the window stays (a closed window means a new sign-in).
    press(window.get(), Qt::Key_Escape);
    QVERIFY(window->isVisible());
    QVERIFY(!edit->hasFocus());
    // The second Esc, with no box focused, closes the window.
    press(window.get(), Qt::Key_Escape);
    QVERIFY(!window->isVisible());
  }

  void tabMovesOnFromEveryTextBoxAndNeverTypesATab_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("next");
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    // 分段改写 is greyed out for a short article, so the article box's next stop is the mode box.
    QTest::newRow("article, Tab") << "超级编辑框1" << int(Qt::Key_Tab) << none << "组合框1";
    QTest::newRow("article, Ctrl+Tab") << "超级编辑框1" << int(Qt::Key_Tab) << ctrl << "组合框1";
    QTest::newRow("before, Tab") << "超级编辑框2" << int(Qt::Key_Tab) << none << "超级编辑框3";
    // Shift+Tab arrives as Key_Backtab with Shift held, as a keyboard delivers it.
    QTest::newRow("before, Shift+Tab") << "超级编辑框2" << int(Qt::Key_Backtab) << shift << "按钮1";
    QTest::newRow("before, Ctrl+Shift+Tab") << "超级编辑框2" << int(Qt::Key_Backtab) << (ctrl | shift) << "按钮1";
    // From the result box Tab goes on to 按钮_高亮.
    QTest::newRow("after, Tab") << "超级编辑框3" << int(Qt::Key_Tab) << none << "按钮_高亮";
    QTest::newRow("after, Shift+Tab") << "超级编辑框3" << int(Qt::Key_Backtab) << shift << "超级编辑框2";
  }

  void tabMovesOnFromEveryTextBoxAndNeverTypesATab() {
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, next);
    auto window = open_vip_window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto* edit = control<QPlainTextEdit>(window.get(), box.toUtf8().constData());
    edit->setPlainText(QStringLiteral("公园"));
    edit->setFocus();
    press(window.get(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    // No tab character was typed into the box.
    QCOMPARE(edit->toPlainText(), QStringLiteral("公园"));
    QVERIFY(QApplication::focusWidget() != nullptr);
    QCOMPARE(QApplication::focusWidget()->objectName(), next);
  }

  void everyControlHasAChineseNameAndNumbersAreReadWithTheirCaptions() {
    auto window = open_vip_window();
    // Checked before and again after a pass, since a pass fills labels that must be named too.
    QCOMPARE(testsupport::unnamed_controls(window.get()), QStringList{});
    const struct {
      const char* control;
      const char* name;
    } names[] = {
        {"超级编辑框1", "原文"},   {"超级编辑框2", "重写之前"}, {"超级编辑框3", "重写之后"},
        {"图形按钮4", "AI智能改写官网"}, {"图形按钮1", "签到"}, {"图形按钮2", "最小化"}, {"图形按钮3", "关闭"},
        {"透明标签4", "状态"},
    };
    for (const auto& expected : names) {
      QCOMPARE(testsupport::spoken_name(control<QWidget>(window.get(), expected.control)),
               QString::fromUtf8(expected.name));
    }
    // The mode box says its choice; its caption is the label it is labelled by (on Windows its
    // name as well).
    QAccessibleInterface* modes = QAccessible::queryAccessibleInterface(control<QComboBox>(window.get(), "组合框1"));
    const auto labels = modes->relations(QAccessible::Label);
    // Exactly one label relation, 透明标签1.
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("重写模式选择"));
    QVERIFY(!modes->text(QAccessible::Name).isEmpty());
    control<QPlainTextEdit>(window.get(), "超级编辑框1")->setPlainText(QStringLiteral("今天天气很好。"));
    // 今天天气很好。 is 7 characters.
    QCOMPARE(testsupport::spoken_name(control<QWidget>(window.get(), "透明标签_字数统计")), QStringLiteral("原文字数 7"));
    press_rewrite(window.get());
    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("转换成功"), kRewriteWaitMs);
    QCOMPARE(testsupport::spoken_name(control<QWidget>(window.get(), "透明标签_之前")), QStringLiteral("重写之前字数 7"));
    QCOMPARE(testsupport::spoken_name(control<QWidget>(window.get(), "透明标签_之后")),
             QStringLiteral("重写之后字数 ") + label_text(window.get(), "透明标签_之后"));
    // The status line's spoken name joins 状态 and its text.
    QCOMPARE(testsupport::spoken_name(control<QWidget>(window.get(), "透明标签4")), QStringLiteral("状态：转换成功"));
    // The rate is text a reader says as it is shown.
    QAccessibleInterface* rate = QAccessible::queryAccessibleInterface(control<QLabel>(window.get(), "透明标签_改写率"));
    // StaticText, while the status line is a StatusBar.
    QCOMPARE(rate->role(), QAccessible::StaticText);
    QVERIFY2(rate->text(QAccessible::Name).startsWith(QStringLiteral("改写率 ")), qPrintable(rate->text(QAccessible::Name)));
    QCOMPARE(rate->text(QAccessible::Name), label_text(window.get(), "透明标签_改写率"));
    QCOMPARE(QAccessible::queryAccessibleInterface(control<QLabel>(window.get(), "透明标签4"))->role(),
             QAccessible::StatusBar);
    QCOMPARE(testsupport::unnamed_controls(window.get()), QStringList{});
  }

  void aNewStatusIsAnnouncedButNotEverySecondOfWaiting() {
    // Offscreen has no bridge, so QAccessible would never turn active and the wait below could
    // only time out.
    if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
      QSKIP("no accessibility bridge on the offscreen platform: see workspace_status_announced_to_screen_readers");
    }
    auto window = open_vip_window();
    announced().clear();
    // The bridge turns on once it has reached the accessibility bus.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    // The earlier handler comes back through the scope guard even when a check below fails and
    // returns early.
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&record_announcement);
    const auto restore = qScopeGuard([previous] { QAccessible::installUpdateHandler(previous); });
    // A reply that takes a while: the status line counts the seconds meanwhile.
    svc_->set_fault(web::service::kRewriteVip.path, "stall", 2);
    control<QPlainTextEdit>(window.get(), "超级编辑框1")->setPlainText(QStringLiteral("今天天气很好。"));
    press_rewrite(window.get());
    QTRY_VERIFY_WITH_TIMEOUT(label_text(window.get(), "透明标签4").contains(QStringLiteral("已等待")), kRewriteWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("转换成功"), kRewriteWaitMs);
    // Two announcements only, though the label changed every second while waiting.
    QCOMPARE(announced(), (QStringList{QStringLiteral("内容转换中请稍后..."), QStringLiteral("转换成功")}));
    // Cleared here too, although init clears faults before every test.
    svc_->clear_faults();
  }

  void screenshotOfAFinishedRewrite() {
    auto window = open_vip_window();
    const QString article = QStringLiteral(
        "今天天气很好，我们一起去公园散步。公园里的花开得非常漂亮，很多人在湖边拍照。"
        "傍晚的时候，我们在附近的小店吃了晚饭，然后慢慢走回家。");
    control<QPlainTextEdit>(window.get(), "超级编辑框1")->setPlainText(article);
    // V3, the mode the screenshot shows.
    control<QComboBox>(window.get(), "组合框1")->setCurrentIndex(2);
    press_rewrite(window.get());
    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("转换成功"), kRewriteWaitMs);
    QVERIFY(!control<QPlainTextEdit>(window.get(), "超级编辑框3")->toPlainText().isEmpty());
    QVERIFY(window->grab().save(QStringLiteral(WORKSPACE_SCREENSHOT)));
  }

  void watchdogEndsTheProgramAfterSignInElsewhere() {
    // The parent signs in itself and hands the cookies and token to the child.
    const testsupport::ReferenceService::SignedIn first = svc_->sign_in(testsupport::kVipUser, testsupport::kVipPassword);
    QProcess child;
    start_child(child, "--watchdog-child", svc_->origin(), first);
    QVERIFY(child.waitForStarted());

    QByteArray output;
    // Output is collected as it arrives, until READY.
    QTRY_VERIFY_WITH_TIMEOUT((output += child.readAllStandardOutput()).contains("READY"), 10000);
    QTest::qWait(1200);  // several watchdog ticks on a valid session change nothing
    output += child.readAllStandardOutput();
    QCOMPARE(child.state(), QProcess::Running);
    // No box while the session stays valid.
    QVERIFY(!output.contains("BOX:"));

    svc_->sign_in(testsupport::kVipUser, testsupport::kVipPassword);  // takes the session over
    // With a 200 ms check the child notices the taken-over session quickly and ends by itself.
    QVERIFY(child.waitForFinished(10000));
    output += child.readAllStandardOutput();
    output.replace("\r\n", "\n");  // the child's lines end in CR LF on Windows
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // Exactly one box before the exit.
    QCOMPARE(output.count("BOX:"), 1);
    QVERIFY(output.contains(QStringLiteral("BOX:你的登录已到期，或已在其它地方登录\n").toUtf8()));
  }

  void closingTheLastWindowEndsTheProgramWhileARewriteIsStuck() {
    const auto signed_in = svc_->sign_in(testsupport::kVipUser, testsupport::kVipPassword);
    // The rewrite reply is held 10 s, longer than the 8 s the test allows for the whole child.
    svc_->set_fault(web::service::kRewriteVip.path, "stall", 10);
    QProcess child;
    QElapsedTimer clock;
    clock.start();
    start_child(child, "--closing-child", svc_->origin(), signed_in);
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForFinished(8000));  // before the stalled reply comes
    QVERIFY2(clock.elapsed() < 8000, "the program waited for the stalled request");
    // Only the PRESSED line was written; trimmed drops its line end.
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("PRESSED"));  // CR LF on Windows
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    svc_->clear_faults();
  }
};

int main(int argc, char** argv) {
  // Child modes are picked before any QApplication exists here, since each child sets up its own
  // application.
  if (argc > 1 && qstrcmp(argv[1], "--watchdog-child") == 0) return run_watchdog_child(argc, argv);
  if (argc > 1 && qstrcmp(argv[1], "--closing-child") == 0) return run_closing_child(argc, argv);
  if (argc > 1 && qstrcmp(argv[1], "--draft-child") == 0) return run_draft_child(argc, argv);
  QApplication app(argc, argv);
  WorkspaceWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "workspace_window_test.moc"
