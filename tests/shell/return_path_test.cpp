// The way back from worker threads to a window: calls run on the window's thread, in the
// order sent, and calls to a window that is gone are dropped without blocking the sender.
#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "shell/gui/return_path.h"

class ReturnPathTest : public QObject {
  Q_OBJECT

 private slots:
  void postsRunOnTheWindowsThreadInTheOrderSent() {
    QWidget window;
    const shell::ReturnPath path(&window);
    std::vector<int> seen;
    std::atomic<bool> all_on_ui_thread{true};
    std::thread worker([&] {
      for (int i = 0; i < 100; ++i) {
        path.post([&, i] {
          if (QThread::currentThread() != qApp->thread()) all_on_ui_thread = false;
          seen.push_back(i);
        });
      }
    });
    worker.join();
    QTRY_COMPARE(seen.size(), std::size_t{100});
    for (int i = 0; i < 100; ++i) QCOMPARE(seen[static_cast<std::size_t>(i)], i);
    QVERIFY(all_on_ui_thread);
  }

  void aCallWaitsForItsAnswer() {
    QWidget window;
    window.setObjectName(QStringLiteral("answering"));
    const shell::ReturnPath path(&window);
    QString read;
    std::atomic<bool> ran = false;
    std::thread worker([&] { ran = path.call([&] { read = window.objectName(); }); });
    // The UI thread keeps running events while the worker waits. Generous: under Wine on a
    // loaded machine a cross-thread wake-up can take seconds. The worker is joined whatever
    // the outcome, so a failure here cannot end the whole program.
    const bool answered = QTest::qWaitFor([&] { return ran.load(); }, 30000);
    worker.join();
    QVERIFY(answered);
    QCOMPARE(read, QStringLiteral("answering"));
    // From the window's own thread it runs at once.
    bool direct = false;
    QVERIFY(path.call([&] { direct = true; }));
    QVERIFY(direct);
  }

  void postsQueuedBeforeTheWindowGoesAreDropped() {
    auto* window = new QWidget;
    const shell::ReturnPath path(window);
    int runs = 0;
    std::thread([&] { path.post([&] { ++runs; }); }).join();
    delete window;
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);
    QVERIFY(!path.open());
  }

  void callsAfterTheWindowIsGoneReturnAtOnceWithoutRunning() {
    auto* window = new QWidget;
    const shell::ReturnPath path(window);
    delete window;
    int runs = 0;
    bool answered = true;
    std::thread([&] {
      path.post([&] { ++runs; });
      answered = path.call([&] { ++runs; });
    }).join();
    QCoreApplication::processEvents();
    QVERIFY(!answered);
    QCOMPARE(runs, 0);
  }

  void aWaitingCallIsReleasedWhenTheWindowGoesFirst() {
    auto* window = new QWidget;
    const shell::ReturnPath path(window);
    std::atomic<bool> returned{false};
    bool answered = true;
    int runs = 0;
    std::thread worker([&] {
      answered = path.call([&] { ++runs; });
      returned = true;
    });
    // The call is queued but not yet run when the window is destroyed: the UI thread sleeps
    // without handling events.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QVERIFY(!returned);
    delete window;
    worker.join();
    QVERIFY(!answered);
    QCOMPARE(runs, 0);
  }
};

QTEST_MAIN(ReturnPathTest)
#include "return_path_test.moc"
