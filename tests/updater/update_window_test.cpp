// The update window as it opens: its controls, first height, version label and notes, and
// the later button that closes it without a question.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "shell/code_pages.h"
#include "shell/gui/application.h"
#include "shell/gui/message_box.h"
#include "updater/gui/update_window.h"
#include "updater/manifest.h"

using updater::UpdateWindow;

// Each test opens a real `UpdateWindow` and finds its controls by object name.
class UpdateWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Message boxes are scripted for the whole run. Each one is counted, answered Cancel when it
  // offers OK/Cancel and Ok otherwise, so no dialog waits for a person.
  void initTestCase() {
    shell::apply_application_look();
    shell::set_box_script([this](const shell::BoxRequest& request) {
      ++boxes_shown_;
      return request.buttons == shell::BoxButtons::OkCancel ? shell::BoxAnswer::Cancel : shell::BoxAnswer::Ok;
    });
  }

  // The count and manifest are reset before each test. The download address is on loopback port 1
  // and the manifest has no signature.
  void init() {
    boxes_shown_ = 0;
    manifest_ = updater::read_manifest(text::gbk(
        "下载地址：【http://127.0.0.1:1/release/app】\r\n"
        "更新内容：【1、改写更通顺\r\n2、修复签到】\r\n版本号：【2.4】\r\n"));
  }

  void opensWithTheNotesTheVersionAndTheProgressRowHidden() {
    // The window is created on the heap and deleted at the end of the test.
    auto* window = new UpdateWindow(manifest_);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QCOMPARE(window->windowTitle(), QStringLiteral("更新日志"));
    // The window opens at the client width and the opening height, which is shorter than the full
    // layout.
    QCOMPARE(window->size(), QSize(updater::kClientWidth, updater::kOpeningClientHeight));
    QVERIFY(!window->isModal());
    QVERIFY(window->isEnabled());
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("标签1"))->text(), QStringLiteral("当前版本：2.3"));
    // The CRLF pairs of the manifest notes appear as single line breaks in the box.
    QCOMPARE(window->findChild<QPlainTextEdit*>(QStringLiteral("超级编辑框1"))->toPlainText(),
             QStringLiteral("1、改写更通顺\n2、修复签到"));

    struct Control {
      const char* name;
      QRect place;
      const char* text;  // nullptr: no caption to compare
    };
    // These are exact geometries. The progress bar reaching from −2 to 376 runs past both edges of
    // the window.
    const Control controls[] = {
        {"超级编辑框1", QRect(11, 8, 350, 176), nullptr},
        {"标签1", QRect(12, 192, 92, 24), nullptr},
        {"按钮2", QRect(185, 192, 80, 24), "稍后更新"},
        {"按钮1", QRect(282, 192, 80, 24), "立即更新"},
        {"进度条1", QRect(-2, 224, 378, 20), nullptr},
        {"标签_已完成百分比", QRect(17, 245, 240, 16), "已完成：0%"},
        {"标签_总大小", QRect(171, 245, 60, 16), "0.00MB"},
        {"标签_下载速度", QRect(232, 247, 70, 13), "0 KB/秒"},
    };
    for (const Control& control : controls) {
      auto* widget = window->findChild<QWidget*>(QString::fromUtf8(control.name));
      QVERIFY2(widget, control.name);
      QCOMPARE(widget->geometry(), control.place);
      if (control.text) {
        const QString caption = qobject_cast<QLabel*>(widget) ? qobject_cast<QLabel*>(widget)->text()
                                                                : qobject_cast<QPushButton*>(widget)->text();
        QCOMPARE(caption, QString::fromUtf8(control.text));
      }
    }
    // The progress row starts below the opening height, so it is out of sight.
    const auto* bar = window->findChild<QProgressBar*>(QStringLiteral("进度条1"));
    // The bar's top is at or below the window's height, so it is out of sight until the window
    // grows.
    QVERIFY(bar->geometry().top() >= window->height());
    QCOMPARE(bar->minimum(), 0);
    // 0–10000 matches the hundredths of a percent that `progress_view` produces.
    QCOMPARE(bar->maximum(), 10000);
    delete window;
  }

  void missingNotesLeaveTheBoxEmpty() {
    UpdateWindow window(updater::read_manifest(text::gbk("版本号：【2.4】")));
    QCOMPARE(window.findChild<QPlainTextEdit*>(QStringLiteral("超级编辑框1"))->toPlainText(), QString());
  }

  void laterClosesTheWindowWithoutAQuestion() {
    // The `QPointer` becomes null once the window is deleted, which is how the close is observed.
    QPointer<UpdateWindow> window = new UpdateWindow(manifest_);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("按钮2")), Qt::LeftButton);
    // `QTRY_VERIFY` keeps running the event loop until the deletion happens or the wait runs out.
    QTRY_VERIFY(window.isNull());  // closed and deleted: with the last window the program ends
    // "Later" closes the window without going through any message box.
    QCOMPARE(boxes_shown_, 0);
  }

 private:
  updater::UpdateManifest manifest_;
  int boxes_shown_ = 0;
};

QTEST_MAIN(UpdateWindowTest)
#include "update_window_test.moc"
