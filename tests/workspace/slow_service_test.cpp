// The main window against a slow or faulty service, on the offscreen platform, signed in
// against the reference service over HTTPS: a long rewrite is waited for and can be stopped,
// server faults are called what they are, the last result stays until a new one replaces
// it, the session check and the check-in leave the window live, and characters GBK lacks are
// named before they are sent.
#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "shell/gui/application.h"
#include "shell/gui/message_box.h"
#include "shell/session_state.h"
#include "signed_in_session.h"
#include "support/controls.h"
#include "support/reference_service.h"
#include "web/service_api.h"
#include "workspace/draft_store.h"
#include "workspace/gui/workspace_window.h"
#include "workspace/history_store.h"

using workspace::WorkspaceWindow;
using testsupport::control;

namespace {

// Longest wait for one rewrite pass: above the 20 s slow fault, so a pass that waits 20 s still
// ends inside it, and above the 23 s the screenshot test waits for.
constexpr int kPassWaitMs = 30000;
// Path of the window's periodic session check; the session-check test stalls and breaks it through
// set_fault.
const char* const kWatchdogPath = "/zb_users/plugin/tavro_us/json/Get.php";

QString label_text(QWidget* window, const char* name) { return control<QLabel>(window, name)->text(); }
QString box(QWidget* window, const char* name) { return control<QPlainTextEdit>(window, name)->toPlainText(); }
// What a count label says for a box: its characters, a line break counting as CR LF.
QString count_of(const QString& text) { return QString::number(text.size() + text.count(QLatin1Char('\n'))); }

// Keys as the windowing system delivers them: queued, handled only when the UI thread is free.
void post_typing(QWidget* widget, const QString& text) {
  // Each character goes as a press and a release carrying only its text. postEvent takes ownership
  // of the events and returns at once, so they are handled only when the event loop runs again.
  // That is what shows whether the UI thread is free while a request waits.
  for (QChar c : text) {
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c)));
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c)));
  }
}

// Records every box and answers questions from a script (Yes when the script is empty),
// on whichever thread asked; `on_question` runs while a question is "open".
class ScriptedBoxes {
 public:
  void install() {
    // The hook is process-wide and may be called from any thread, hence every member is touched
    // under mutex_.
    shell::set_box_script([this](const shell::BoxRequest& request) {
      std::function<void()> peek;
      shell::BoxAnswer answer = shell::BoxAnswer::Ok;
      {
        std::lock_guard lock(mutex_);
        texts_.append(shell::box_text(request));
        // Only Yes/No questions take a scripted answer and run the peek; any other box is recorded
        // and answered Ok.
        if (request.buttons == shell::BoxButtons::YesNo) {
          answer = shell::BoxAnswer::Yes;
          // An empty script answers Yes, so a question the test did not plan for lets the
          // operation go on.
          if (!answers_.empty()) {
            answer = answers_.front();
            answers_.pop_front();
          }
          peek = on_question_;
        }
      }
      // Run after the lock is released: a peek that led to another box would otherwise block on
      // the non-recursive mutex_.
      if (peek) peek();
      return answer;
    });
  }
  // Appended in order, so {No, Yes} answers the next question No and the one after it Yes.
  void answer_next(std::initializer_list<shell::BoxAnswer> answers) {
    std::lock_guard lock(mutex_);
    answers_.insert(answers_.end(), answers);
  }
  void on_question(std::function<void()> peek) {
    std::lock_guard lock(mutex_);
    on_question_ = std::move(peek);
  }
  QStringList texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
  }
  // Called from init, so leftover answers or a peek from one test never reach the next.
  void clear() {
    std::lock_guard lock(mutex_);
    texts_.clear();
    answers_.clear();
    on_question_ = nullptr;
  }

 private:
  // mutable so the const texts() can lock it.
  mutable std::mutex mutex_;
  QStringList texts_;
  std::deque<shell::BoxAnswer> answers_;
  std::function<void()> on_question_;
};

// Installed as the https handler, it collects the URLs the window asks the desktop to open instead
// of starting a browser.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls.append(url); }
};

// An article of about 2600 characters: two parts.
QString two_part_article() {
  QString text;
  // Each line is 24 characters plus a break that count_of counts as two, so 100 lines give 100 ×
  // 26 = 2600.
  for (int i = 0; i < 100; ++i) text += QStringLiteral("今天天气很好，我们一起去公园散步，湖边有很多人。\n");
  return text;
}

}  // namespace

// Every test opens its own VIP window on a newly signed-in session. init gives each test its own
// draft and history files and clears the service's faults. cleanup clears them again, so a slow or
// stall fault a test left unused never meets the next test.
class SlowServiceTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testsupport::ReferenceService> svc_;
  // Per-test temporary folder for drafts.sqlite and history.sqlite, removed in cleanup.
  std::string data_folder_;
  ScriptedBoxes boxes_;
  UrlCatcher browser_;

  std::unique_ptr<WorkspaceWindow> open_vip_window() {
    // Each window gets a session signed in afresh, so its cookies, token and VIP state come from
    // this sign-in and not from an earlier window.
    auto window = std::make_unique<WorkspaceWindow>(
        workspace_test::new_signed_in_session(*svc_, testsupport::kVipUser, testsupport::kVipPassword));
    window->set_user_name(testsupport::kVipUser);
    window->show();
    // An unexposed window only warns; the test then goes on and fails on its own checks if the
    // window is unusable.
    if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
    return window;
  }

  void rewrite(WorkspaceWindow* window, const QString& article) {
    // The pass runs in the background, so callers learn its outcome by waiting on 透明标签4.
    control<QPlainTextEdit>(window, "超级编辑框1")->setPlainText(article);
    QTest::mouseClick(control<QPushButton>(window, "按钮1"), Qt::LeftButton);
  }

  static bool shown_as_old(WorkspaceWindow* window) {
    // The result box counts as dimmed when its text colour differs from the article box's, which
    // is how a previous result is marked while a new pass runs.
    const QColor normal = control<QPlainTextEdit>(window, "超级编辑框1")->palette().color(QPalette::Text);
    return control<QPlainTextEdit>(window, "超级编辑框3")->palette().color(QPalette::Text) != normal;
  }

 private slots:
  void initTestCase() {
    // The origin override comes before any sign-in or window so every request reaches the
    // reference service. The box script and https handler are in place before the first window can
    // raise either.
    shell::apply_application_look();
    svc_ = std::make_unique<testsupport::ReferenceService>();
    web::service::override_origin_for_testing(svc_->origin());
    boxes_.install();
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser_, "open");
  }

  void cleanupTestCase() {
    // The hooks that point at this test's members are removed before the service goes.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    shell::set_box_script(nullptr);
    svc_.reset();
  }

  void init() {
    boxes_.clear();
    browser_.urls.clear();
    svc_->clear_faults();
    // The process id and a counter that grows from test to test keep folders apart, e.g.
    // slow-service-4242-3 for the third test of process 4242.
    static int test_number = 0;
    data_folder_ = (std::filesystem::temp_directory_path() /
                    ("slow-service-" + std::to_string(::getpid()) + "-" + std::to_string(++test_number)))
                       .string();
    workspace::override_draft_store_path_for_testing(data_folder_ + "/drafts.sqlite");
    workspace::override_history_store_path_for_testing(data_folder_ + "/history.sqlite");
  }

  void cleanup() {
    svc_->clear_faults();
    // The overrides are emptied before the folder they pointed into is removed.
    workspace::override_draft_store_path_for_testing({});
    workspace::override_history_store_path_for_testing({});
    std::filesystem::remove_all(data_folder_);
  }

  // A model that thinks 20 s: past the 15 s of the other requests, yet shown and paid once.
  void aRewriteThatTakesTwentySecondsIsWaitedForAndPaidOnce() {
    auto window = open_vip_window();
    const long points_before = svc_->points(testsupport::kVipUser);
    // 20 is the delay in seconds, per the comment above.
    svc_->set_fault(web::service::kRewriteVip.path, "slow", 20);
    rewrite(window.get(), QStringLiteral("想得很久的文章"));
    // While waiting, the stop button takes the place of the rewrite button.
    QVERIFY(control<QPushButton>(window.get(), "按钮_停止等待")->isVisible());
    QVERIFY(!control<QPushButton>(window.get(), "按钮1")->isVisible());
    // The pattern takes 16–19 or 20–99 seconds: 已等待 17 秒 matches and 已等待 9 秒 does not. Passing
    // therefore proves the wait went beyond the 15 s limit without a failure.
    QTRY_VERIFY_WITH_TIMEOUT(
        QRegularExpression(QStringLiteral("^正在改写… 已等待 (1[6-9]|[2-9]\\d) 秒$")).match(label_text(window.get(), "透明标签4")).hasMatch(),
        kPassWaitMs);
    // On failure, the message the writer was shown says why.
    QTRY_VERIFY2_WITH_TIMEOUT(label_text(window.get(), "透明标签4") == QStringLiteral("转换成功"),
                              qPrintable(boxes_.texts().join(QLatin1Char('|'))), kPassWaitMs);
    QVERIFY(!box(window.get(), "超级编辑框3").isEmpty());
    // Exactly one point for a pass that waited 20 s: a second request for the article would have
    // taken another.
    QCOMPARE(points_before - svc_->points(testsupport::kVipUser), 1L);
    // No box was raised at all, neither a timeout nor a failure message.
    QVERIFY(boxes_.texts().isEmpty());
    QVERIFY(!control<QPushButton>(window.get(), "按钮_停止等待")->isVisible());
    QVERIFY(control<QPushButton>(window.get(), "按钮1")->isVisible());
  }

  void stopWaitingAsksFirstAndStopsOnlyOnYes() {
    auto window = open_vip_window();
    // 60 s keeps the pass waiting through both presses of the stop button.
    svc_->set_fault(web::service::kRewriteVip.path, "slow", 60);
    rewrite(window.get(), QStringLiteral("不想再等的文章"));
    auto* stop = control<QPushButton>(window.get(), "按钮_停止等待");
    // Queued before the click: the first stop question gets No, the second Yes.
    boxes_.answer_next({shell::BoxAnswer::No, shell::BoxAnswer::Yes});
    QTest::mouseClick(stop, Qt::LeftButton);
    // Compared right after the click, so the question is asked within the click itself.
    QCOMPARE(boxes_.texts(), QStringList{QStringLiteral("服务器可能已经扣除本次积分，仍要停止等待吗？")});
    QTest::qWait(1500);  // a No changes nothing: the pass still waits
    QVERIFY(label_text(window.get(), "透明标签4").startsWith(QStringLiteral("正在改写…")));
    QTest::mouseClick(stop, Qt::LeftButton);
    // 5 s is far below the 60 s delay, so the stop, not the reply, ends the wait.
    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("已停止等待"), 5000);
    QCOMPARE(boxes_.texts().size(), 2);  // the two questions, no failure message
    QVERIFY(control<QPushButton>(window.get(), "按钮1")->isEnabled());
    // A stop opens no page in the browser.
    QVERIFY(browser_.urls.isEmpty());
  }

  // Stopped in the middle of the second part: the first one stays, counts follow the boxes.
  void aRunInPartsStopsDuringAPartKeepingThePartsDone() {
    auto window = open_vip_window();
    svc_->set_fault(web::service::kRewriteVip.path, "slow", 60, 1, 0, 1);
    control<QPlainTextEdit>(window.get(), "超级编辑框1")->setPlainText(two_part_article());
    QTest::mouseClick(control<QPushButton>(window.get(), "按钮_分段改写"), Qt::LeftButton);
    // The first part's result shows in 超级编辑框3 while the second part is still outstanding.
    QTRY_VERIFY_WITH_TIMEOUT(!box(window.get(), "超级编辑框3").isEmpty(), kPassWaitMs);
    QTRY_VERIFY(label_text(window.get(), "透明标签4").startsWith(QStringLiteral("第 2/2 段")));
    const QString first_part = box(window.get(), "超级编辑框3");
    // The counts cover only what the boxes hold. The after label counts the first part alone and
    // the before label counts 超级编辑框2's text, both by count_of's CR LF rule.
    QCOMPARE(label_text(window.get(), "透明标签_之后"), count_of(first_part));
    QCOMPARE(label_text(window.get(), "透明标签_之前"), count_of(box(window.get(), "超级编辑框2")));
    QTest::mouseClick(control<QPushButton>(window.get(), "按钮_停止等待"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("已停止等待"), 5000);
    // The stop keeps the first part's text and does not leave it dimmed as an old result.
    QCOMPARE(box(window.get(), "超级编辑框3"), first_part);
    QVERIFY(!shown_as_old(window.get()));
  }

  void serverFaultsAreNotCalledMissingPoints_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("500") << "status500" << 500 << QStringLiteral("服务器出错（HTTP 500），请稍后重试。");
    // This row uses mode status500 too, yet its message names HTTP 503, so the status column, not
    // the mode, sets the code the window reports.
    QTest::newRow("503") << "status500" << 503 << QStringLiteral("服务器出错（HTTP 503），请稍后重试。");
    QTest::newRow("not JSON") << "garbage" << 0 << QStringLiteral("服务器返回了无法识别的内容，请稍后重试。");
  }

  // The last result comes back as it was: a fault is no reason to empty the boxes.
  void serverFaultsAreNotCalledMissingPoints() {
    QFETCH(QString, mode);
    QFETCH(int, status);
    QFETCH(QString, message);
    auto window = open_vip_window();
    rewrite(window.get(), QStringLiteral("第一次改写的文章"));
    // A first successful pass gives the result the fault must leave untouched.
    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("转换成功"), kPassWaitMs);
    const QString before = box(window.get(), "超级编辑框2"), after = box(window.get(), "超级编辑框3");
    const QString rate = label_text(window.get(), "透明标签_改写率");
    const long points_before = svc_->points(testsupport::kVipUser);

    // Set only now, so the first pass above was not affected.
    svc_->set_fault(web::service::kRewriteVip.path, mode.toStdString(), 0, 1, status);
    rewrite(window.get(), QStringLiteral("第二次改写的文章"));
    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("转换失败"), kPassWaitMs);
    // One message and nothing else: the fault is not reported as missing points, and no home page
    // opens as it does for the refusal over points in the window test.
    QCOMPARE(boxes_.texts(), QStringList{message});
    QVERIFY(browser_.urls.isEmpty());
    // A failed pass charges nothing.
    QCOMPARE(svc_->points(testsupport::kVipUser), points_before);
    QCOMPARE(box(window.get(), "超级编辑框2"), before);
    QCOMPARE(box(window.get(), "超级编辑框3"), after);
    QCOMPARE(label_text(window.get(), "透明标签_改写率"), rate);
    QVERIFY(!shown_as_old(window.get()));
  }

  void theLastResultStaysDimmedUntilTheNewOneArrives() {
    auto window = open_vip_window();
    rewrite(window.get(), QStringLiteral("今天天气很好，我们一起去公园散步。"));
    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("转换成功"), kPassWaitMs);
    const QString after = box(window.get(), "超级编辑框3");
    const QString rate = label_text(window.get(), "透明标签_改写率");
    // Number of highlighted spans in the result, compared again while the next pass waits.
    const auto highlighted = control<QPlainTextEdit>(window.get(), "超级编辑框3")->extraSelections().size();
    QVERIFY(highlighted > 0);

    // 2 s gives time to see the dimmed state before the answer arrives.
    svc_->set_fault(web::service::kRewriteVip.path, "slow", 2);
    rewrite(window.get(), QStringLiteral("傍晚的时候，我们在附近的小店吃了晚饭。"));
    QTRY_VERIFY(shown_as_old(window.get()));
    QCOMPARE(box(window.get(), "超级编辑框3"), after);
    QCOMPARE(label_text(window.get(), "透明标签_改写率"), rate);
    QCOMPARE(control<QPlainTextEdit>(window.get(), "超级编辑框3")->extraSelections().size(), highlighted);
    // Compared with the plain length, which is what count_of gives for a text without a line
    // break.
    QCOMPARE(label_text(window.get(), "透明标签_之后"), QString::number(after.size()));

    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("转换成功"), kPassWaitMs);
    QVERIFY(!shown_as_old(window.get()));
    // 超级编辑框2 shows the article the second pass sent.
    QCOMPARE(box(window.get(), "超级编辑框2"), QStringLiteral("傍晚的时候，我们在附近的小店吃了晚饭。"));
    QVERIFY(box(window.get(), "超级编辑框3") != after);
  }

  void aRestoredDraftShowsItsHighlightAndRate() {
    // Rate and highlight count are taken from the first window before the inner scope destroys it.
    QString rate;
    qsizetype highlighted = 0;
    {
      auto window = open_vip_window();
      rewrite(window.get(), QStringLiteral("今天天气很好，我们一起去公园散步。公园里的花开得非常漂亮。"));
      QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("转换成功"), kPassWaitMs);
      rate = label_text(window.get(), "透明标签_改写率");
      highlighted = control<QPlainTextEdit>(window.get(), "超级编辑框3")->extraSelections().size();
    }
    // A non-empty rate keeps the comparison below from passing on two empty labels.
    QVERIFY(!rate.isEmpty());
    // This second window can only read rate and highlights back from the stores in data_folder_,
    // since the first window is gone.
    auto window = open_vip_window();
    QCOMPARE(label_text(window.get(), "透明标签_改写率"), rate);
    QCOMPARE(control<QPlainTextEdit>(window.get(), "超级编辑框3")->extraSelections().size(), highlighted);
  }

  // Keys typed while the minute's check waits for a stalled service reach the article then.
  void theSessionCheckLeavesTheWindowLiveAndItsStatusPutsBackTheOldOne() {
    // 200 ms for this window only: set back to 0 right after it is built, so later windows keep
    // their usual period.
    WorkspaceWindow::set_watchdog_period_for_testing(200);
    auto window = open_vip_window();
    WorkspaceWindow::set_watchdog_period_for_testing(0);
    rewrite(window.get(), QStringLiteral("先改写一次"));
    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("转换成功"), kPassWaitMs);

    // The check's request now goes unanswered for 6 s.
    svc_->set_fault(kWatchdogPath, "stall", 6);
    QTest::qWait(400);  // a check is now waiting for the stalled reply
    auto* article = control<QPlainTextEdit>(window.get(), "超级编辑框1");
    // Typed through the event queue: the text appears only if the UI thread is not held by the
    // waiting check.
    article->clear();
    post_typing(article, QStringLiteral("XYZ"));
    // 3 s is less than the 6 s stall, so the text could not simply have waited for the reply.
    QTRY_COMPARE_WITH_TIMEOUT(article->toPlainText(), QStringLiteral("XYZ"), 3000);

    // No reply twice, then the service answers again: the status line says what it said.
    svc_->set_fault(kWatchdogPath, "break", 0, 2);
    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("无法连接，稍后重试"), 10000);
    // The status from before the failure comes back, here the earlier 转换成功, rather than an empty
    // label.
    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("转换成功"), 10000);
    // No box: the unanswered checks are not taken for a sign-in elsewhere.
    QVERIFY(boxes_.texts().isEmpty());
  }

  void aCheckInWaitsOnAWorkerAndASecondPressMeanwhileDoesNothing() {
    auto window = open_vip_window();
    // Makes today's check-in available again for the VIP account.
    svc_->reset_checkin(testsupport::kVipUser);
    const long points_before = svc_->points(testsupport::kVipUser);
    // The check-in reply is held back 4 s, so the second click lands while the first is still
    // waiting.
    svc_->set_fault(web::service::kCheckIn.path, "stall", 4);
    auto* check_in = control<QAbstractButton>(window.get(), "图形按钮1");
    QTest::mouseClick(check_in, Qt::LeftButton);
    QTest::mouseClick(check_in, Qt::LeftButton);
    auto* article = control<QPlainTextEdit>(window.get(), "超级编辑框1");
    post_typing(article, QStringLiteral("XYZ"));
    // 2.5 s is less than the 4 s stall, so the typing got through while the check-in was still
    // waiting.
    QTRY_COMPARE_WITH_TIMEOUT(article->toPlainText(), QStringLiteral("XYZ"), 2500);
    QVERIFY(boxes_.texts().isEmpty());
    // One answer only: the second click started no request of its own.
    QTRY_COMPARE_WITH_TIMEOUT(boxes_.texts(), QStringList{QStringLiteral("签到成功，获得10积分")}, 10000);
    // Half a second more to catch a late answer for the second click.
    QTest::qWait(500);
    QCOMPARE(boxes_.texts().size(), 1);
    // 10 points once, matching the single message.
    QCOMPARE(svc_->points(testsupport::kVipUser) - points_before, 10L);
  }

  // The writer is asked once, with the characters underlined, and "?" goes out in their place.
  void charactersGbkLacksAreNamedBeforeTheyAreSent() {
    auto window = open_vip_window();
    auto* article = control<QPlainTextEdit>(window.get(), "超级编辑框1");
    // Stays -1 if no question is raised, which fails the comparison with 4 below.
    int underlined = -1;
    // Reads the underlines while the question is open, since they are gone once it is answered.
    boxes_.on_question([&] { underlined = static_cast<int>(article->extraSelections().size()); });
    // No to the first question; the second question, left unscripted, gets Yes.
    boxes_.answer_next({shell::BoxAnswer::No});
    const long points_before = svc_->points(testsupport::kVipUser);
    rewrite(window.get(), QStringLiteral("a•b😀c𠮷d😀"));
    // Four places but three characters listed: the second 😀 is counted and not listed again.
    const QString question = QStringLiteral("文章中有 4 个字符无法发送给服务器，将以“?”代替：• 😀 𠮷。是否继续？");
    QCOMPARE(boxes_.texts(), QStringList{question});
    QCOMPARE(underlined, 4);
    // After No, the underlines go and no pass starts: the button is back and the status is empty.
    QVERIFY(article->extraSelections().isEmpty());
    QVERIFY(control<QPushButton>(window.get(), "按钮1")->isVisible());
    QVERIFY(label_text(window.get(), "透明标签4").isEmpty());

    // Pressing again asks the same question again.
    QTest::mouseClick(control<QPushButton>(window.get(), "按钮1"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("转换成功"), kPassWaitMs);
    QCOMPARE(boxes_.texts(), (QStringList{question, question}));
    QCOMPARE(box(window.get(), "超级编辑框2"), QStringLiteral("a?b??c??d??"));
    // One point, for the second press only.
    QCOMPARE(points_before - svc_->points(testsupport::kVipUser), 1L);
  }

  void screenshotWhileWaitingForASlowService() {
    auto window = open_vip_window();
    rewrite(window.get(), QStringLiteral("今天天气很好，我们一起去公园散步。公园里的花开得非常漂亮，很多人在湖边拍照。"));
    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("转换成功"), kPassWaitMs);
    // 30 s so the counter reaches 23 s before the reply.
    svc_->set_fault(web::service::kRewriteVip.path, "slow", 30);
    rewrite(window.get(), QStringLiteral("傍晚的时候，我们在附近的小店吃了晚饭，然后慢慢走回家。"));
    QTRY_VERIFY_WITH_TIMEOUT(label_text(window.get(), "透明标签4").contains(QStringLiteral("已等待 23 秒")), kPassWaitMs);
    auto* status = control<QLabel>(window.get(), "透明标签4");
    // A two-digit counter still fits the status label.
    QVERIFY(status->fontMetrics().horizontalAdvance(status->text()) <= status->width());
    QVERIFY(window->grab().save(QStringLiteral(SCREENSHOT_DIR "/workspace-waiting.png")));
    // Yes for the stop question, so the pass ends here and no 30 s reply is left waiting.
    boxes_.answer_next({shell::BoxAnswer::Yes});
    QTest::mouseClick(control<QPushButton>(window.get(), "按钮_停止等待"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(label_text(window.get(), "透明标签4"), QStringLiteral("已停止等待"), 5000);
  }
};

int main(int argc, char** argv) {
  // The QApplication must exist before the test object builds any widget.
  QApplication app(argc, argv);
  SlowServiceTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "slow_service_test.moc"
