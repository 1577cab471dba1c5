// The writer's tools around the rewrite, in the real window against a private reference
// service: the changed words highlighted with the rate, copy and save, an article rewritten
// in parts, and the history window.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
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
#include <QStandardPaths>
#include <QTest>
#include <sqlite3.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

#include "shell/gui/application.h"
#include "shell/gui/qt_text.h"
#include "signed_in_session.h"
#include "support/accessible_tree.h"
#include "support/box_recorder.h"
#include "support/controls.h"
#include "support/reference_service.h"
#include "support/temp_folder.h"
#include "shell/code_pages.h"
#include "web/service_api.h"
#include "workspace/draft_store.h"
#include "workspace/gui/history_window.h"
#include "workspace/gui/result_tools.h"
#include "workspace/gui/workspace_window.h"
#include "workspace/history_store.h"

using workspace::WorkspaceWindow;

namespace {

// Upper bound for every polled wait in these tests, whether a rewrite round trip to the reference
// service or a background draft save.
constexpr int kWaitMs = 20000;

using testsupport::control;

// Reads the status label found by the object name "透明标签4". The tests compare its text against the
// status messages the window shows.
QString status_of(QWidget* window) { return control<QLabel>(window, "透明标签4")->text(); }

// Returns an empty string when the file cannot be opened, so a missing file fails the later byte
// checks instead of throwing.
std::string read_bytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// An article of `paragraphs` paragraphs of 1290 characters each.
QString long_article(int paragraphs) {
  // Each sentence is 25 characters while s has one digit and 26 while it has two. That gives 10×25
  // + 40×26 = 1290 per paragraph, so three paragraphs come to 3×1290 + 2 newlines = 3872
  // characters.
  QString article;
  for (int p = 0; p < paragraphs; ++p) {
    // The newline goes only between paragraphs, never after the last one.
    if (p > 0) article += QLatin1Char('\n');
    for (int s = 0; s < 50; ++s) article += QStringLiteral("我们今天一起去公园散步，天气非常好。第%1段第%2句。").arg(p).arg(s);
  }
  return article;
}

// Returns the first top-level HistoryWindow, or nullptr while none exists yet. That is why callers
// poll it with QTRY_VERIFY after asking for the window.
workspace::HistoryWindow* history_window() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<workspace::HistoryWindow*>(widget)) return window;
  }
  return nullptr;
}

}  // namespace

// Test fixture: one reference service serves the whole run, while each test gets a fresh temp
// folder, fresh store paths, reset points and an empty box record.
class WriterToolsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testsupport::ReferenceService> svc_;
  // Recreated in init() for every test, so drafts and history never carry over between tests.
  std::unique_ptr<testsupport::TempFolder> folder_;
  // Installed once in initTestCase(). Tests read back the texts of the message boxes through
  // texts() and empty it with clear().
  testsupport::BoxRecorder boxes_;

  // Signs in to svc_ as the VIP user and shows the window. If the window never gets exposed, only
  // a warning is printed and the test goes on.
  std::unique_ptr<WorkspaceWindow> open_vip_window() {
    auto window = std::make_unique<WorkspaceWindow>(
        workspace_test::new_signed_in_session(*svc_, testsupport::kVipUser, testsupport::kVipPassword));
    window->set_user_name(testsupport::kVipUser);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
    return window;
  }

  // Fills the article box, presses 按钮1 and polls the status until it reads "转换成功". A refused or
  // failed rewrite never reaches that text, so the test fails when kWaitMs runs out.
  void rewrite(QWidget* window, const QString& article) {
    control<QPlainTextEdit>(window, "超级编辑框1")->setPlainText(article);
    QTest::mouseClick(control<QPushButton>(window, "按钮1"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(status_of(window), QStringLiteral("转换成功"), kWaitMs);
  }

 private slots:
  // The service origin is overridden before any window or session is created, so every request
  // from the client reaches the local reference service.
  void initTestCase() {
    shell::apply_application_look();
    svc_ = std::make_unique<testsupport::ReferenceService>();
    web::service::override_origin_for_testing(svc_->origin());
    boxes_.install();
  }

  // Points are reset to 100000 before each test, so paid rewrites in earlier tests never run the
  // account dry. The store paths are pointed into the new folder before any window opens.
  void init() {
    boxes_.clear();
    svc_->clear_faults();
    svc_->set_points(testsupport::kVipUser, 100000);
    folder_ = std::make_unique<testsupport::TempFolder>("writer-tools");
    workspace::override_draft_store_path_for_testing(folder_->file("drafts.sqlite"));
    workspace::override_history_store_path_for_testing(folder_->file("history.sqlite"));
  }

  void cleanup() {
    // Windows owned by a test's unique_ptr are already destroyed when the test returns, so this
    // mainly deletes windows the test did not own, such as the history window.
    for (QWidget* widget : QApplication::topLevelWidgets()) delete widget;
    // Drops the save-dialog hook, whose lambda captures locals of a test that has finished.
    workspace::ResultTools::set_save_dialog_for_testing(nullptr);
  }

  void theNewWordsAreHighlightedWithTheRateAndCopiedAsPlainText() {
    auto window = open_vip_window();
    control<QComboBox>(window.get(), "组合框1")->setCurrentIndex(2);
    rewrite(window.get(), QStringLiteral("今天天气非常好，我们一起去公园散步，然后回家吃饭。"));
    auto* after = control<QPlainTextEdit>(window.get(), "超级编辑框3");
    QVERIFY(!after->toPlainText().isEmpty());
    const QString rate = control<QLabel>(window.get(), "透明标签_改写率")->text();
    // The rate must be exactly "改写率 N%", for example "改写率 37%", which captures 37.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^改写率 (\\d+)%$")).match(rate);
    QVERIFY2(match.hasMatch(), qPrintable(rate));
    // Zero is excluded: a rewrite that changed nothing would show 0%.
    QVERIFY(match.captured(1).toInt() > 0 && match.captured(1).toInt() <= 100);
    // The highlight is made of extra selections on the result box, not of formatting in its text.
    QVERIFY(!after->extraSelections().isEmpty());
    // SCREENSHOT_DIR comes from the build; save() returns false if that folder does not exist.
    QVERIFY(window->grab().save(QStringLiteral(SCREENSHOT_DIR "/workspace-highlight.png")));

    // The toggle takes the highlight away and brings it back; the text itself stays plain.
    auto* toggle = control<QPushButton>(window.get(), "按钮_高亮");
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(after->extraSelections().isEmpty());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!after->extraSelections().isEmpty());

    // Clearing first proves that the shortcut itself wrote the clipboard, not an earlier copy.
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
    // Both runs save to the same path, so the second run must replace the file the first one
    // wrote.
    for (const bool with_before : {false, true}) {
      workspace::ResultTools::set_save_dialog_for_testing(
          [&] { return workspace::SaveChoice{path, with_before}; });
      QTest::mouseClick(control<QPushButton>(window.get(), "按钮_保存"), Qt::LeftButton);
      const std::string bytes = read_bytes(path);
      // rfind with position 0 only matches at the start: the file must begin with the UTF-8 byte
      // order mark EF BB BF.
      QVERIFY(bytes.rfind("\xEF\xBB\xBF", 0) == 0);
      // Drops the three BOM bytes before decoding.
      QString text = QString::fromUtf8(bytes.substr(3));
      // Matches any line feed that has a character other than CR before it.
      QVERIFY(!text.contains(QRegularExpression(QStringLiteral("[^\\r]\\n"))));  // CR LF throughout
      // Turns the line ends back into bare line feeds, as QPlainTextEdit returns them, so the
      // texts can be compared.
      text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      if (with_before) {
        // With the original included, the file holds a heading and the original text first, then a
        // heading and the result last.
        QVERIFY(text.startsWith(QStringLiteral("【重写之前】\n第一段文字。\n第二段文字。")));
        QVERIFY(text.endsWith(QStringLiteral("【重写之后】\n") + after));
      } else {
        QCOMPARE(text, after);
      }
    }
  }

  void theSaveDialogOpensInDocumentsThenInTheLastFolderAndANameGetsTxt() {
    // The user's folders as the test sets them: a home of its own with a Documents folder.
    const QByteArray old_home = qgetenv("HOME");
    const QByteArray old_config = qgetenv("XDG_CONFIG_HOME");
    const QString home = QString::fromStdU16String(folder_->path().u16string()) + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(home));
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    // Restores the environment when the test leaves, including an early return from a failed
    // QVERIFY.
    auto restore = qScopeGuard([&] {
      qputenv("HOME", old_home);
      // isNull tells an unset variable from one set to an empty value, so an unset one is unset
      // again.
      if (old_config.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
      } else {
        qputenv("XDG_CONFIG_HOME", old_config);
      }
    });

    auto window = open_vip_window();
    auto* tools = window->findChild<workspace::ResultTools*>();
    QVERIFY(tools);
#ifdef _WIN32
    // Windows names the user's folders itself, whatever the environment says.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(tools->proposed_save_path(), documents + QStringLiteral("/改写结果.txt"));
#else
    // No Documents folder: the home folder.
    QCOMPARE(tools->proposed_save_path(), home + QStringLiteral("/改写结果.txt"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/Documents")));
    // The proposal is worked out on each call, so creating Documents changes it without reopening
    // the window.
    QCOMPARE(tools->proposed_save_path(), home + QStringLiteral("/Documents/改写结果.txt"));
#endif

    rewrite(window.get(), QStringLiteral("第一段文字。"));
    // In Qt's form (forward slashes), as the dialog gives names back on every platform.
    const QString chosen_folder =
        QDir::fromNativeSeparators(QString::fromStdU16String(folder_->path().u16string())) + QStringLiteral("/存档");
    QVERIFY(QDir().mkpath(chosen_folder));
    workspace::ResultTools::set_save_dialog_for_testing(
        [&] { return workspace::SaveChoice{chosen_folder + QStringLiteral("/无扩展名"), false}; });
    QTest::mouseClick(control<QPushButton>(window.get(), "按钮_保存"), Qt::LeftButton);
    QCOMPARE(status_of(window.get()), QStringLiteral("已保存"));
    // A name without an extension is saved with ".txt" added, and no file is created under the
    // bare name.
    QVERIFY(QFileInfo::exists(chosen_folder + QStringLiteral("/无扩展名.txt")));
    QVERIFY(!QFileInfo::exists(chosen_folder + QStringLiteral("/无扩展名")));
    // After a save the proposal keeps the folder last saved into but goes back to the default file
    // name.
    QCOMPARE(tools->proposed_save_path(), chosen_folder + QStringLiteral("/改写结果.txt"));
    // A successful save shows no message box; the status alone says it.
    QVERIFY(boxes_.texts().isEmpty());
  }

  void aSaveThatCannotHappenSaysWhyAndChangesNothing() {
    auto window = open_vip_window();
    rewrite(window.get(), QStringLiteral("第一段文字。"));
    const QString folder = QString::fromStdU16String(folder_->path().u16string());
    const QString existing = folder + QStringLiteral("/只读.txt");
    {
      QFile file(existing);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("keep");
    }
    // Read-only for owner, group and others, so writing to it must fail with a permission error.
    QVERIFY(QFile::setPermissions(existing, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
#ifdef _WIN32
    const bool root = false;  // a read-only file holds for every user
#else
    const bool root = ::geteuid() == 0;  // root writes every file: its case cannot be made here
#endif
    // Each case names a target path and the one message box text its failed save must show.
    const struct {
      QString path;
      QString message;
      bool skip;
    } cases[] = {
        {existing, QStringLiteral("无法写入该文件：权限不足"), root},
        {folder + QLatin1Char('/') + QString(300, QLatin1Char('n')) + QStringLiteral(".txt"),
         QStringLiteral("文件名太长，请换一个短一些的名字再保存。"), false},
        {folder + QStringLiteral("/不存在/结果.txt"), QStringLiteral("保存失败：文件夹不存在，请换一个位置再试。"), false},
    };
    for (const auto& c : cases) {
      if (c.skip) continue;
      boxes_.clear();
      // Clearing the status means the check below concerns only this case's save.
      control<QLabel>(window.get(), "透明标签4")->clear();
      // Captures c by reference; the lambda is used only during the click on the next line.
      workspace::ResultTools::set_save_dialog_for_testing([&] { return workspace::SaveChoice{c.path, false}; });
      QTest::mouseClick(control<QPushButton>(window.get(), "按钮_保存"), Qt::LeftButton);
      // Exactly one box per failed save, with exactly this text.
      QCOMPARE(boxes_.texts(), QStringList{c.message});
      QVERIFY(status_of(window.get()) != QStringLiteral("已保存"));
    }
    // The read-only file still holds its original four bytes.
    QCOMPARE(read_bytes(existing), std::string("keep"));
    // Hidden files are listed as well, and filter keeps any name containing ".tmp", so a temporary
    // file left by a failed save in any form makes the list non-empty.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")), QStringList{});
  }

  void aLongArticleIsRewrittenInPartsAfterAQuestion() {
    auto window = open_vip_window();
    // 3872 characters, past the 2000-character limit of the single rewrite.
    const QString article = long_article(3);
    control<QPlainTextEdit>(window.get(), "超级编辑框1")->setPlainText(article);
    auto* parts = control<QPushButton>(window.get(), "按钮_分段改写");
    QVERIFY(parts->isEnabled());
    // The rewrite button still refuses it.
    QTest::mouseClick(control<QPushButton>(window.get(), "按钮1"), Qt::LeftButton);
    // value(0) yields an empty string when no box was shown, so the compare fails instead of
    // crashing.
    QCOMPARE(boxes_.texts().value(0), QStringLiteral("亲,你输入的文字过多,为保证重写质量请低于2000字！"));
    boxes_.clear();

    const long points_before = svc_->points(testsupport::kVipUser);
    QTest::mouseClick(parts, Qt::LeftButton);
    QCOMPARE(boxes_.texts().value(0), QStringLiteral("将分为 3 段改写，需要 3 次改写请求（每次按字数扣除积分），是否继续？"));
    // A status starting with "第 " right after the click shows the run started once the question
    // was shown.
    QVERIFY(status_of(window.get()).startsWith(QStringLiteral("第 ")));
    QTest::mouseClick(parts, Qt::LeftButton);  // a second press while it runs does nothing
    QTRY_COMPARE_WITH_TIMEOUT(status_of(window.get()), QStringLiteral("转换成功"), kWaitMs);
    // Still only the question box: the second press added nothing.
    QCOMPARE(boxes_.texts().size(), 1);
    // After the run, 超级编辑框2 holds the whole original article, newlines included.
    QCOMPARE(control<QPlainTextEdit>(window.get(), "超级编辑框2")->toPlainText(), article);
    QVERIFY(!control<QPlainTextEdit>(window.get(), "超级编辑框3")->toPlainText().isEmpty());
    // Three paid requests of 13 points (a point per started 100 characters of 1290 or 1292).
    QCOMPARE(points_before - svc_->points(testsupport::kVipUser), 39L);
  }

  void aRefusalInPartTwoStopsTheRunAndKeepsPartOne() {
    auto window = open_vip_window();
    control<QPlainTextEdit>(window.get(), "超级编辑框1")->setPlainText(long_article(3));
    // Part 1 costs 13 points and leaves 7, fewer than the 13 that part 2 needs.
    svc_->set_points(testsupport::kVipUser, 20);  // enough for one part of 13 points
    QTest::mouseClick(control<QPushButton>(window.get(), "按钮_分段改写"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(status_of(window.get()), QStringLiteral("转换失败"), kWaitMs);
    // The question box and the failure box.
    QCOMPARE(boxes_.texts().size(), 2);
    QVERIFY2(boxes_.texts().at(1).startsWith(QStringLiteral("第 2 段改写失败，已保留前 1 段的结果。")),
             qPrintable(boxes_.texts().at(1)));
    QVERIFY(!control<QPlainTextEdit>(window.get(), "超级编辑框3")->toPlainText().isEmpty());
    // After the failed run, 按钮1 can be pressed again.
    QVERIFY(control<QPushButton>(window.get(), "按钮1")->isEnabled());
  }

  void theHistoryWindowFindsPutsBackAndDeletesRewrites() {
    auto window = open_vip_window();
    rewrite(window.get(), QStringLiteral("第一篇文章讲公园。"));
    rewrite(window.get(), QStringLiteral("第二篇文章讲天气。"));
    // Ctrl+H opens the history window. It is polled for because it may not exist the moment the
    // key is handled.
    QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier);
    QTRY_VERIFY(history_window() != nullptr);
    workspace::HistoryWindow* history = history_window();
    auto* list = control<QListWidget>(history, "history_list");
    // Polled because the list may fill after the window appears.
    QTRY_COMPARE(list->count(), 2);
    QVERIFY(list->item(0)->text().contains(QStringLiteral("第二篇")));  // newest first
    QVERIFY(history->grab().save(QStringLiteral(SCREENSHOT_DIR "/history-window.png")));

    // Searching filters as the writer types (one keystroke at a time).
    auto* search = control<QLineEdit>(history, "history_search");
    // Two texts in a row, as typing gives them; the test waits for the list to match the last one.
    search->setText(QStringLiteral("公"));
    search->setText(QStringLiteral("公园"));
    QTRY_COMPARE(list->count(), 1);
    QVERIFY(list->item(0)->text().contains(QStringLiteral("第一篇")));

    // Put back into the workspace's three boxes.
    control<QPlainTextEdit>(window.get(), "超级编辑框1")->clear();
    QTest::mouseClick(control<QPushButton>(history, "history_restore"), Qt::LeftButton);
    // Restore fills boxes 1 and 2 with the saved original text and box 3 with the result the
    // history window shows.
    QCOMPARE(control<QPlainTextEdit>(window.get(), "超级编辑框1")->toPlainText(), QStringLiteral("第一篇文章讲公园。"));
    QCOMPARE(control<QPlainTextEdit>(window.get(), "超级编辑框2")->toPlainText(), QStringLiteral("第一篇文章讲公园。"));
    QCOMPARE(control<QPlainTextEdit>(window.get(), "超级编辑框3")->toPlainText(),
             control<QPlainTextEdit>(history, "history_after")->toPlainText());

    QTest::mouseClick(control<QPushButton>(history, "history_delete"), Qt::LeftButton);
    // Delete removes the selected entry, and the filtered list shows nothing else. Clearing the
    // search then brings back the other entry.
    QTRY_COMPARE(list->count(), 0);
    control<QLineEdit>(history, "history_search")->clear();
    QTRY_COMPARE(list->count(), 1);
    QTest::mouseClick(control<QPushButton>(history, "history_delete_all"), Qt::LeftButton);
    QTRY_COMPARE(list->count(), 0);
    // Deleting all entries asks first, and that question is recorded as a box.
    QVERIFY(boxes_.texts().contains(QStringLiteral("确定删除这个账号的全部改写记录吗？删除后无法恢复。")));
  }

  void aHistoryRowIsPutBackWithEnterOrADoubleClickAndEveryControlIsNamed() {
    auto window = open_vip_window();
    rewrite(window.get(), QStringLiteral("第一篇文章讲公园。"));
    rewrite(window.get(), QStringLiteral("第二篇文章讲天气。"));
    QTest::mouseClick(control<QPushButton>(window.get(), "按钮_历史记录"), Qt::LeftButton);
    QTRY_VERIFY(history_window() != nullptr);
    workspace::HistoryWindow* history = history_window();
    auto* list = control<QListWidget>(history, "history_list");
    QTRY_COMPARE(list->count(), 2);
    // Every control in the history window must have an accessible name.
    QCOMPARE(testsupport::unnamed_controls(history), QStringList{});
    QCOMPARE(testsupport::spoken_name(list), QStringLiteral("改写记录"));
    QCOMPARE(testsupport::spoken_name(control<QWidget>(history, "history_search")), QStringLiteral("搜索历史记录"));
    QCOMPARE(testsupport::spoken_name(control<QWidget>(history, "history_before")), QStringLiteral("重写之前"));
    QCOMPARE(testsupport::spoken_name(control<QWidget>(history, "history_after")), QStringLiteral("重写之后"));

    auto* article = control<QPlainTextEdit>(window.get(), "超级编辑框1");
    const struct {
      int row;
      bool double_click;
      const char* article;
    } ways[] = {{1, false, "第一篇文章讲公园。"}, {0, true, "第二篇文章讲天气。"}};
    for (const auto& way : ways) {
      article->clear();
      list->setCurrentRow(way.row);
      if (way.double_click) {
        // visualItemRect is in viewport coordinates, which is why the clicks go to the viewport.
        const QRect row = list->visualItemRect(list->item(way.row));
        // The first click of a double-click arrives as a click of its own.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
      } else {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
      }
      // way.article is a UTF-8 literal, so it is decoded with fromUtf8.
      QCOMPARE(article->toPlainText(), QString::fromUtf8(way.article));
      QCOMPARE(control<QPlainTextEdit>(window.get(), "超级编辑框3")->toPlainText(),
               control<QPlainTextEdit>(history, "history_after")->toPlainText());
    }
  }

  void theHistoryWindowSkipsADamagedEntryAndSaysSo() {
    // The same path init() gave the history store, filled before any window opens.
    const std::string file = folder_->file("history.sqlite");
    {
      // Scoped so the store has closed the file before SQLite opens it directly.
      workspace::HistoryStore store(file);
      for (long long t = 1; t <= 3; ++t) {
        workspace::HistoryEntry entry;
        // Entries 1, 2 and 3 at 1000, 2000 and 3000 ms, so the list order, newest first, is 3, 2,
        // 1.
        entry.time_ms = t * 1000;
        entry.account = testsupport::kVipUser;
        entry.before = text::gbk("第") + std::to_string(t) + text::gbk("篇文章");
        entry.after = entry.before;
        QVERIFY(store.add(entry));
      }
    }
    // A length no client writes, in a file that still passes SQLite's quick check.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Gives entry 2 a before_bytes of 4×10^18 while leaving the file itself well-formed.
    QCOMPARE(sqlite3_exec(db, "UPDATE history SET before_bytes = 4000000000000000000 WHERE time_ms = 2000", nullptr,
                          nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);

    auto window = open_vip_window();
    QTest::mouseClick(control<QPushButton>(window.get(), "按钮_历史记录"), Qt::LeftButton);
    QTRY_VERIFY(history_window() != nullptr);
    workspace::HistoryWindow* history = history_window();
    auto* list = control<QListWidget>(history, "history_list");
    auto* damaged = control<QLabel>(history, "history_damaged");
    // Entry 2 is skipped, so 3 and then 1 remain.
    QTRY_COMPARE(list->count(), 2);
    QVERIFY(list->item(0)->text().contains(QStringLiteral("第3篇")));
    QVERIFY(list->item(1)->text().contains(QStringLiteral("第1篇")));
    QCOMPARE(damaged->text(), QStringLiteral("有 1 条历史记录已损坏，已跳过"));
    // Visible relative to the history window, whether or not the window is shown on screen.
    QVERIFY(damaged->isVisibleTo(history));

    // The rest of the history works: a search, and a new rewrite listed first.
    control<QLineEdit>(history, "history_search")->setText(QStringLiteral("第1篇"));
    QTRY_COMPARE(list->count(), 1);
    control<QLineEdit>(history, "history_search")->clear();
    QTRY_COMPARE(list->count(), 2);
    rewrite(window.get(), QStringLiteral("第四篇文章讲公园。"));
    // The open window is reloaded so the new rewrite shows up in it.
    history->reload();
    QTRY_COMPARE(list->count(), 3);
    QVERIFY(list->item(0)->text().contains(QStringLiteral("第四篇")));
    // The damaged entry is reported in the label only, never in a message box.
    QVERIFY(boxes_.texts().isEmpty());
  }

  void anUnusableDraftsFileIsMovedAsideSaidOnceAndDraftsGoOn() {
    const std::string file = folder_->file("drafts.sqlite");
    {
      std::ofstream garbage(file, std::ios::binary);
      // 4096 bytes with no SQLite header, so the drafts store cannot open it as a database.
      garbage << std::string(4096, 'Z');
    }
    auto window = open_vip_window();
    // Connected before any edit, so every save after the window opens is counted.
    QSignalSpy saved(window.get(), &WorkspaceWindow::draft_saved);
    // Polled because the box may come after the window is shown.
    QTRY_COMPARE(boxes_.texts().size(), 1);
    const QString said = boxes_.texts().at(0);
    // The box names the moved file as the old path plus ".corrupt-" and a suffix, then says a new
    // file was made.
    QVERIFY2(said.startsWith(QStringLiteral("草稿文件无法读取，已移至 ") + QString::fromStdString(file) +
                             QStringLiteral(".corrupt-")) &&
                 said.endsWith(QStringLiteral("，并新建了草稿文件。")),
             qPrintable(said));

    control<QPlainTextEdit>(window.get(), "超级编辑框1")->setPlainText(QStringLiteral("新的草稿"));
    // wait() returns false if no save arrives within kWaitMs.
    QVERIFY(saved.wait(kWaitMs));
    QCOMPARE(saved.last().at(0).toString(), QStringLiteral("新的草稿"));
    // Destroying the window must not show the message again.
    window.reset();
    QCOMPARE(boxes_.texts().size(), 1);  // said once
    // A fresh DraftStore on the same path reads back what the window saved into the new file.
    const std::optional<workspace::Draft> draft = workspace::DraftStore(file).load(testsupport::kVipUser);
    QVERIFY(draft.has_value());
    QCOMPARE(shell::from_gbk(draft->article), QStringLiteral("新的草稿"));
  }

  void theCloseButtonLeavesTheLastWordsOnDiskBeforeTheWindowSaysItIsClosing() {
    const std::string file = folder_->file("drafts.sqlite");
    auto window = open_vip_window();
    control<QPlainTextEdit>(window.get(), "超级编辑框1")->setPlainText(QStringLiteral("最后一句话"));
    // Another process holds the file for a moment as the writer closes the window.
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // Another connection takes an exclusive lock on the drafts file, so the window's save on close
    // meets a locked database.
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Releases the lock after 600 ms from a second thread, while the click on the main thread is
    // still being handled.
    std::thread release([other] {
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(other);
    });
    // Read when the window says it is closing: the program may end at that moment.
    std::optional<workspace::Draft> on_disk;
    // The file is read inside the close_requested handler, so the last text must already be on
    // disk when the signal fires.
    connect(window.get(), &WorkspaceWindow::close_requested, this,
            [&] { on_disk = workspace::DraftStore(file).load(testsupport::kVipUser); });
    QTest::mouseClick(control<QWidget>(window.get(), "图形按钮3"), Qt::LeftButton);
    // Joined before any check, so the other connection is closed whatever the click did.
    release.join();
    QVERIFY(on_disk.has_value());
    QCOMPARE(shell::from_gbk(on_disk->article), QStringLiteral("最后一句话"));
  }

  void aDraftThatCannotBeSavedSaysWhyUntilASaveSucceeds() {
    // A file stands where the drafts' folder should be: nothing can be written there.
    const std::string folder = folder_->file("data");
    {
      std::ofstream in_the_way(folder, std::ios::binary);
      in_the_way << "in the way";
    }
    // The drafts file would live inside that plain file, so its folder cannot be made.
    workspace::override_draft_store_path_for_testing(folder + "/drafts.sqlite");
    auto window = open_vip_window();
    QSignalSpy saved(window.get(), &WorkspaceWindow::draft_saved);
    control<QPlainTextEdit>(window.get(), "超级编辑框1")->setPlainText(QStringLiteral("写不下的草稿"));
    QTRY_COMPARE_WITH_TIMEOUT(status_of(window.get()), QStringLiteral("草稿无法保存：文件夹不可写"), kWaitMs);
    // A failed save never emits draft_saved.
    QCOMPARE(saved.count(), 0);

    // Cleared the moment a save succeeds, with no keystroke in between.
    std::filesystem::remove(folder);
    QVERIFY(saved.wait(kWaitMs));
    QCOMPARE(saved.last().at(0).toString(), QStringLiteral("写不下的草稿"));
    // Polled until the status is empty, which shows the error was cleared after the save.
    QTRY_COMPARE(status_of(window.get()), QString());
  }
};

// QTEST_MAIN makes the QApplication and runs the private slots in order. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(WriterToolsTest)
#include "writer_tools_test.moc"
