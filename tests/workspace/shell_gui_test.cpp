// The Qt pieces every window relies on: text crossing into Qt, calls onto the UI thread,
// the standard message box from either thread, and the browser hook.
#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <thread>

#include "shell/code_pages.h"
#include "shell/gui/browser.h"
#include "shell/gui/message_box.h"
#include "shell/gui/qt_text.h"
#include "shell/gui/ui_thread.h"

namespace {

// Visible standard boxes (the ones show_box made), newest last.
QList<QMessageBox*> open_boxes() {
  // Only visible message boxes are collected, because boxes that were closed may still exist as
  // hidden top-level widgets.
  QList<QMessageBox*> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box && box->isVisible()) boxes.append(box);
  }
  return boxes;
}

// Stands in for the desktop's URL handler. For each URL opened, it records the URL and whether the
// slot ran on the application's main thread.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
  QList<bool> on_ui_thread;
 public slots:
  void open(const QUrl& url) {
    urls.append(url);
    on_ui_thread.append(QThread::currentThread() == qApp->thread());
  }
};

}  // namespace

class ShellGuiTest : public QObject {
  Q_OBJECT

 private slots:
  void gbkTextCrossesIntoQtAndBackUnchanged() {
    const std::string gbk = text::gbk("中文ab，信息：");
    const QString shown = shell::from_gbk(gbk);
    QCOMPARE(shown, QStringLiteral("中文ab，信息："));
    QCOMPARE(shell::to_gbk(shown), gbk);
    // This pins the exact bytes to_gbk produces for one character.
    QCOMPARE(shell::to_gbk(QStringLiteral("中")), std::string("\xD6\xD0"));
    QVERIFY(shell::from_gbk({}).isEmpty());
  }

  void blockingCallFromWorkerRunsOnUiThreadAndWaits() {
    std::atomic<bool> ran_on_ui{false};
    std::atomic<bool> returned{false};
    int value = 0;
    std::thread worker([&] {
      // The worker blocks here until the lambda has finished on the UI thread.
      shell::run_on_ui_thread_blocking([&] {
        ran_on_ui = QThread::currentThread() == qApp->thread();
        value = 42;
      });
      // The value is checked after the call returns, so a call that returned before the lambda ran
      // would fail here.
      returned = value == 42;  // the write is visible once the call returned
    });
    // QTRY_VERIFY keeps the event loop running while it waits, which is what lets the worker's
    // queued call run at all.
    QTRY_VERIFY(returned.load());
    worker.join();
    QVERIFY(ran_on_ui.load());

    bool direct = false;
    shell::run_on_ui_thread_blocking([&] { direct = true; });
    QVERIFY(direct);  // already on the UI thread: runs at once, no deadlock
  }

  void postedCallRunsLaterOnUiThread() {
    bool ran = false;
    // Posting only queues the call; the flag stays false until the event loop runs it.
    shell::post_to_ui_thread([&] { ran = true; });
    QVERIFY(!ran);
    QTRY_VERIFY(ran);
  }

  void boxFromWorkerLeavesWindowsUsableAndWorkerWaits() {
    QWidget other;
    other.show();
    std::atomic<bool> worker_done{false};
    std::thread worker([&] {
      // The call comes from a worker, so it must not block the UI thread. The markup is meant to
      // appear as literal text.
      shell::info_box(text::gbk("<b>不是粗体</b>"));
      worker_done = true;
    });

    // The box shows up only once the UI thread handles the request, so the test polls with the
    // event loop running.
    QTRY_COMPARE(open_boxes().size(), 1);
    QMessageBox* box = open_boxes().first();
    QCOMPARE(box->windowTitle(), QStringLiteral("信息："));
    QCOMPARE(box->text(), QStringLiteral("<b>不是粗体</b>"));
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->icon(), QMessageBox::Information);
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->standardButton(box->buttons().first()), QMessageBox::Ok);
    QCOMPARE(box->windowModality(), Qt::NonModal);
    // With no parent and no modality, the box is not tied to any window, and the other window
    // stays enabled.
    QVERIFY(box->parentWidget() == nullptr);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(other.isEnabled());

    // The UI thread keeps running its timers while the worker waits.
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    // The ticks go up while the box is open, which shows the UI thread is not stuck inside a modal
    // loop.
    QTRY_VERIFY(ticks >= 5);
    QVERIFY(!worker_done.load());

    // Clicking OK closes the box and lets the blocked worker return.
    QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
    QTRY_VERIFY(worker_done.load());
    worker.join();
  }

  void boxOnUiThreadIsApplicationModalAndReturnsTheAnswer() {
    const QList<std::pair<QMessageBox::StandardButton, shell::BoxAnswer>> cases = {
        {QMessageBox::Yes, shell::BoxAnswer::Yes}, {QMessageBox::No, shell::BoxAnswer::No}};
    for (const auto& [button, expected] : cases) {
      Qt::WindowModality modality = Qt::NonModal;
      QString title;
      QMessageBox::Icon icon = QMessageBox::NoIcon;
      // The zero-delay timer fires inside show_box's own modal loop and clicks the chosen button.
      // The button is copied in by an init-capture because the structured binding cannot be
      // captured directly.
      QTimer::singleShot(0, [&, button = button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        modality = box->windowModality();
        title = box->windowTitle();
        icon = box->icon();
        QTest::mouseClick(box->button(button), Qt::LeftButton);
      });
      // Called on the UI thread, show_box waits in a modal loop and returns the button that was
      // clicked.
      const shell::BoxAnswer answer = shell::show_box(
          {text::gbk("发现新版本，是否更新？"), text::gbk("升级提示"), shell::BoxButtons::YesNo, shell::BoxIcon::Question});
      QCOMPARE(answer, expected);
      QCOMPARE(modality, Qt::ApplicationModal);
      QCOMPARE(title, QStringLiteral("升级提示"));
      QCOMPARE(icon, QMessageBox::Question);
    }
  }

  void boxScriptAnswersWithoutShowingAWindow() {
    QList<shell::BoxRequest> seen;
    // While a script is set, each request goes to it and its answer is returned, with no window
    // shown.
    shell::set_box_script([&](const shell::BoxRequest& request) {
      seen.append(request);
      return shell::BoxAnswer::Cancel;
    });
    const shell::BoxAnswer answer = shell::show_box({text::gbk("确定？"), {}, shell::BoxButtons::OkCancel});
    shell::info_box(text::gbk("好"));
    // Clearing the script here keeps later tests showing real boxes.
    shell::set_box_script(nullptr);

    QCOMPARE(answer, shell::BoxAnswer::Cancel);
    QCOMPARE(seen.size(), 2);
    // The request was made with an empty caption, and it reached the script with "信息：" instead.
    QCOMPARE(shell::from_gbk(seen[0].caption), QStringLiteral("信息："));
    QCOMPARE(seen[0].buttons, shell::BoxButtons::OkCancel);
    QCOMPARE(shell::from_gbk(seen[1].text), QStringLiteral("好"));
    QCOMPARE(seen[1].buttons, shell::BoxButtons::Ok);
    QCOMPARE(seen[1].icon, shell::BoxIcon::Information);
    QVERIFY(open_boxes().isEmpty());
  }

  void browserOpeningReachesTheUrlHandlerFromAnyThread() {
    UrlCatcher catcher;
    // Every https URL that QDesktopServices opens goes to catcher.open until the handler is unset.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    shell::open_in_browser("https://127.0.0.1:18443");
    std::thread worker([] { shell::open_in_browser("https://example.test/path?q=1"); });
    QTRY_COMPARE(catcher.urls.size(), 2);
    worker.join();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(catcher.urls[0], QUrl(QStringLiteral("https://127.0.0.1:18443")));
    QCOMPARE(catcher.urls[1], QUrl(QStringLiteral("https://example.test/path?q=1")));
    // The second URL was opened from the worker thread, yet its slot ran on the UI thread like the
    // first.
    QVERIFY(catcher.on_ui_thread[0] && catcher.on_ui_thread[1]);
  }
};

// QTEST_MAIN creates the QApplication that these tests need and runs each private slot as a test.
QTEST_MAIN(ShellGuiTest)
#include "shell_gui_test.moc"
