// Real message boxes from two threads: a box a worker asks for while the UI thread's modal
// box is open waits its turn, then takes clicks; boxes of two workers are both usable.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <thread>

#include "shell/code_pages.h"
#include "shell/gui/message_box.h"

namespace {

QMessageBox* visible_box(const QString& text) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box != nullptr && box->isVisible() && box->text() == text) return box;
  }
  return nullptr;
}

void click_ok(QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton); }

}  // namespace

class MessageBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void aWorkersBoxWaitsForTheModalBoxThenTakesClicks() {
    std::atomic<bool> worker_done{false};
    std::thread worker;
    bool worker_box_held_back = false;
    // The UI thread's box is modal and waits below; timers run the rest of the script
    // inside it: a worker asks for its own box, and later the modal box is answered.
    QTimer::singleShot(100, [&] {
      worker = std::thread([&] {
        shell::info_box(text::gbk("伪原创失败"));
        worker_done = true;
      });
    });
    QTimer::singleShot(700, [&] {
      worker_box_held_back = visible_box(QStringLiteral("伪原创失败")) == nullptr;
      if (QMessageBox* first = visible_box(QStringLiteral("签到成功"))) {
        click_ok(first);
      } else if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
      }
    });
    shell::info_box(text::gbk("签到成功"));

    QVERIFY2(worker_box_held_back, "the worker's box was shown under a modal box it could not use");
    QTRY_VERIFY(visible_box(QStringLiteral("伪原创失败")) != nullptr);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    click_ok(visible_box(QStringLiteral("伪原创失败")));
    QTRY_VERIFY(worker_done);
    worker.join();
  }

  void boxesOfTwoWorkersAreBothUsable() {
    std::atomic<int> done{0};
    std::thread first([&] {
      shell::info_box(text::gbk("第一条"));
      ++done;
    });
    std::thread second([&] {
      shell::info_box(text::gbk("第二条"));
      ++done;
    });
    QTRY_VERIFY(visible_box(QStringLiteral("第一条")) && visible_box(QStringLiteral("第二条")));
    click_ok(visible_box(QStringLiteral("第二条")));
    QTRY_COMPARE(done.load(), 1);
    click_ok(visible_box(QStringLiteral("第一条")));
    QTRY_COMPARE(done.load(), 2);
    first.join();
    second.join();
  }
};

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
