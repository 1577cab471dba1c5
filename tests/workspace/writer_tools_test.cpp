// The writer's tools around the rewrite, in the real window against a private reference
// service: the changed words highlighted with the rate, copy and save, an article rewritten
// in parts, and the history window.
#include <QFile>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "shell/gui/application.h"
#include "shell/gui/qt_text.h"
#include "signed_in_session.h"
#include "support/box_recorder.h"
#include "support/controls.h"
#include "support/reference_service.h"
#include "support/temp_folder.h"
#include "web/service_api.h"
#include "workspace/draft_store.h"
#include "workspace/gui/history_window.h"
#include "workspace/gui/result_tools.h"
#include "workspace/gui/workspace_window.h"
#include "workspace/history_store.h"

using workspace::WorkspaceWindow;

namespace {

constexpr int kWaitMs = 20000;

using testsupport::control;

QString status_of(QWidget* window) { return control<QLabel>(window, "透明标签4")->text(); }

std::string read_bytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// An article of `paragraphs` paragraphs of 1290 characters each.
QString long_article(int paragraphs) {
  QString article;
  for (int p = 0; p < paragraphs; ++p) {
    if (p > 0) article += QLatin1Char('\n');
    for (int s = 0; s < 50; ++s) article += QStringLiteral("我们今天一起去公园散步，天气非常好。第%1段第%2句。").arg(p).arg(s);
  }
  return article;
}

workspace::HistoryWindow* history_window() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<workspace::HistoryWindow*>(widget)) return window;
  }
  return nullptr;
}

}  // namespace

class WriterToolsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testsupport::ReferenceService> svc_;
  std::unique_ptr<testsupport::TempFolder> folder_;
  testsupport::BoxRecorder boxes_;

  std::unique_ptr<WorkspaceWindow> open_vip_window() {
    auto window = std::make_unique<WorkspaceWindow>(
        workspace_test::new_signed_in_session(*svc_, testsupport::kVipUser, testsupport::kVipPassword));
    window->set_user_name(testsupport::kVipUser);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
    return window;
  }

  void rewrite(QWidget* window, const QString& article) {
    control<QPlainTextEdit>(window, "超级编辑框1")->setPlainText(article);
    QTest::mouseClick(control<QPushButton>(window, "按钮1"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(status_of(window), QStringLiteral("转换成功"), kWaitMs);
  }

 private slots:
  void initTestCase() {
    shell::apply_application_look();
    svc_ = std::make_unique<testsupport::ReferenceService>();
    web::service::override_origin_for_testing(svc_->origin());
    boxes_.install();
  }

  void init() {
    boxes_.clear();
    svc_->clear_faults();
    svc_->set_points(testsupport::kVipUser, 100000);
    folder_ = std::make_unique<testsupport::TempFolder>("writer-tools");
    workspace::override_draft_store_path_for_testing(folder_->file("drafts.sqlite"));
    workspace::override_history_store_path_for_testing(folder_->file("history.sqlite"));
  }

  void cleanup() {
    for (QWidget* widget : QApplication::topLevelWidgets()) delete widget;
    workspace::ResultTools::set_save_dialog_for_testing(nullptr);
  }

  void theNewWordsAreHighlightedWithTheRateAndCopiedAsPlainText() {
    auto window = open_vip_window();
    control<QComboBox>(window.get(), "组合框1")->setCurrentIndex(2);
    rewrite(window.get(), QStringLiteral("今天天气非常好，我们一起去公园散步，然后回家吃饭。"));
    auto* after = control<QPlainTextEdit>(window.get(), "超级编辑框3");
    QVERIFY(!after->toPlainText().isEmpty());
    const QString rate = control<QLabel>(window.get(), "透明标签_改写率")->text();
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^改写率 (\\d+)%$")).match(rate);
    QVERIFY2(match.hasMatch(), qPrintable(rate));
    QVERIFY(match.captured(1).toInt() > 0 && match.captured(1).toInt() <= 100);
    QVERIFY(!after->extraSelections().isEmpty());
    QVERIFY(window->grab().save(QStringLiteral(SCREENSHOT_DIR "/workspace-highlight.png")));

    // The toggle takes the highlight away and brings it back; the text itself stays plain.
    auto* toggle = control<QPushButton>(window.get(), "按钮_高亮");
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(after->extraSelections().isEmpty());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!after->extraSelections().isEmpty());

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), after->toPlainText());
    QCOMPARE(status_of(window.get()), QStringLiteral("已复制改写结果"));
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(control<QPushButton>(window.get(), "按钮_复制"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), after->toPlainText());
  }

  void theResultIsSavedAsUtf8WithAByteOrderMark() {
    auto window = open_vip_window();
    rewrite(window.get(), QStringLiteral("第一段文字。\n第二段文字。"));
    const QString after = control<QPlainTextEdit>(window.get(), "超级编辑框3")->toPlainText();
    // Named as the file dialog names it: a QString, here with Chinese in it.
    const QString path = QString::fromStdU16String(folder_->path().u16string()) + QStringLiteral("/结果.txt");
    for (const bool with_before : {false, true}) {
      workspace::ResultTools::set_save_dialog_for_testing(
          [&] { return workspace::SaveChoice{path, with_before}; });
      QTest::mouseClick(control<QPushButton>(window.get(), "按钮_保存"), Qt::LeftButton);
      const std::string bytes = read_bytes(path);
      QVERIFY(bytes.rfind("\xEF\xBB\xBF", 0) == 0);
      QString text = QString::fromUtf8(bytes.substr(3));
      QVERIFY(!text.contains(QRegularExpression(QStringLiteral("[^\\r]\\n"))));  // CR LF throughout
      text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      if (with_before) {
        QVERIFY(text.startsWith(QStringLiteral("【重写之前】\n第一段文字。\n第二段文字。")));
        QVERIFY(text.endsWith(QStringLiteral("【重写之后】\n") + after));
      } else {
        QCOMPARE(text, after);
      }
    }
  }

  void aLongArticleIsRewrittenInPartsAfterAQuestion() {
    auto window = open_vip_window();
    const QString article = long_article(3);
    control<QPlainTextEdit>(window.get(), "超级编辑框1")->setPlainText(article);
    auto* parts = control<QPushButton>(window.get(), "按钮_分段改写");
    QVERIFY(parts->isEnabled());
    // The rewrite button still refuses it.
    QTest::mouseClick(control<QPushButton>(window.get(), "按钮1"), Qt::LeftButton);
    QCOMPARE(boxes_.texts().value(0), QStringLiteral("亲,你输入的文字过多,为保证重写质量请低于2000字！"));
    boxes_.clear();

    const long points_before = svc_->points(testsupport::kVipUser);
    QTest::mouseClick(parts, Qt::LeftButton);
    QCOMPARE(boxes_.texts().value(0), QStringLiteral("将分为 3 段改写，需要 3 次改写请求（每次按字数扣除积分），是否继续？"));
    QVERIFY(status_of(window.get()).startsWith(QStringLiteral("第 ")));
    QTest::mouseClick(parts, Qt::LeftButton);  // a second press while it runs does nothing
    QTRY_COMPARE_WITH_TIMEOUT(status_of(window.get()), QStringLiteral("转换成功"), kWaitMs);
    QCOMPARE(boxes_.texts().size(), 1);
    QCOMPARE(control<QPlainTextEdit>(window.get(), "超级编辑框2")->toPlainText(), article);
    QVERIFY(!control<QPlainTextEdit>(window.get(), "超级编辑框3")->toPlainText().isEmpty());
    // Three paid requests of 13 points (a point per started 100 characters of 1290 or 1292).
    QCOMPARE(points_before - svc_->points(testsupport::kVipUser), 39L);
  }

  void aRefusalInPartTwoStopsTheRunAndKeepsPartOne() {
    auto window = open_vip_window();
    control<QPlainTextEdit>(window.get(), "超级编辑框1")->setPlainText(long_article(3));
    svc_->set_points(testsupport::kVipUser, 20);  // enough for one part of 13 points
    QTest::mouseClick(control<QPushButton>(window.get(), "按钮_分段改写"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(status_of(window.get()), QStringLiteral("转换失败"), kWaitMs);
    QCOMPARE(boxes_.texts().size(), 2);
    QVERIFY2(boxes_.texts().at(1).startsWith(QStringLiteral("第 2 段改写失败，已保留前 1 段的结果。")),
             qPrintable(boxes_.texts().at(1)));
    QVERIFY(!control<QPlainTextEdit>(window.get(), "超级编辑框3")->toPlainText().isEmpty());
    QVERIFY(control<QPushButton>(window.get(), "按钮1")->isEnabled());
  }

  void theHistoryWindowFindsPutsBackAndDeletesRewrites() {
    auto window = open_vip_window();
    rewrite(window.get(), QStringLiteral("第一篇文章讲公园。"));
    rewrite(window.get(), QStringLiteral("第二篇文章讲天气。"));
    QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier);
    QTRY_VERIFY(history_window() != nullptr);
    workspace::HistoryWindow* history = history_window();
    auto* list = control<QListWidget>(history, "history_list");
    QTRY_COMPARE(list->count(), 2);
    QVERIFY(list->item(0)->text().contains(QStringLiteral("第二篇")));  // newest first
    QVERIFY(history->grab().save(QStringLiteral(SCREENSHOT_DIR "/history-window.png")));

    // Searching filters as the writer types (one keystroke at a time).
    auto* search = control<QLineEdit>(history, "history_search");
    search->setText(QStringLiteral("公"));
    search->setText(QStringLiteral("公园"));
    QTRY_COMPARE(list->count(), 1);
    QVERIFY(list->item(0)->text().contains(QStringLiteral("第一篇")));

    // Put back into the workspace's three boxes.
    control<QPlainTextEdit>(window.get(), "超级编辑框1")->clear();
    QTest::mouseClick(control<QPushButton>(history, "history_restore"), Qt::LeftButton);
    QCOMPARE(control<QPlainTextEdit>(window.get(), "超级编辑框1")->toPlainText(), QStringLiteral("第一篇文章讲公园。"));
    QCOMPARE(control<QPlainTextEdit>(window.get(), "超级编辑框2")->toPlainText(), QStringLiteral("第一篇文章讲公园。"));
    QCOMPARE(control<QPlainTextEdit>(window.get(), "超级编辑框3")->toPlainText(),
             control<QPlainTextEdit>(history, "history_after")->toPlainText());

    QTest::mouseClick(control<QPushButton>(history, "history_delete"), Qt::LeftButton);
    QTRY_COMPARE(list->count(), 0);
    control<QLineEdit>(history, "history_search")->clear();
    QTRY_COMPARE(list->count(), 1);
    QTest::mouseClick(control<QPushButton>(history, "history_delete_all"), Qt::LeftButton);
    QTRY_COMPARE(list->count(), 0);
    QVERIFY(boxes_.texts().contains(QStringLiteral("确定删除这个账号的全部改写记录吗？删除后无法恢复。")));
  }
};

QTEST_MAIN(WriterToolsTest)
#include "writer_tools_test.moc"
