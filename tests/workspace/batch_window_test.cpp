// The batch window against a private reference service: five files of every kind run to
// their outputs with the points the cost line said; files added by drag and drop and by
// folder; pause, stop (asked first) and going on; the offer at the next sign-in; and the
// workspace's button and Ctrl+B opening the window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <memory>

#include "batch_test_support.h"
#include "shell/gui/application.h"
#include "signed_in_session.h"
#include "support/box_recorder.h"
#include "support/controls.h"
#include "support/reference_service.h"
#include "support/temp_folder.h"
#include "web/service_api.h"
#include "workspace/batch/output_naming.h"
#include "workspace/gui/batch_file_model.h"
#include "workspace/gui/batch_window.h"
#include "workspace/gui/workspace_window.h"
#include "workspace/history_store.h"

using workspace::BatchWindow;
using workspace::batch::FileState;
using workspace::batch::LineBreaks;
using workspace::batch::TextEncoding;
namespace fs = std::filesystem;

namespace {

constexpr int kWaitMs = 30000;
using testsupport::control;

// Converts through UTF-16 so that non-ASCII file names, such as the Chinese ones below, reach Qt
// unchanged and do not pass through the narrow locale encoding.
QString local(const fs::path& path) { return QString::fromStdU16String(path.u16string()); }

// Reads the display text of one row's State column from the model behind the table named
// "batch_files". The tests match it against the texts the window shows.
QString state_text(BatchWindow* window, int row) {
  auto* table = control<QTableView>(window, "batch_files");
  return table->model()->index(row, workspace::BatchFileModel::State).data().toString();
}

// Counts the rows of the same model. Removing or clearing rows in the window shows up here at
// once.
int row_count(BatchWindow* window) { return control<QTableView>(window, "batch_files")->model()->rowCount(); }

}  // namespace

// Each test opens its own BatchWindow, signed in as the VIP user. One ReferenceService serves the
// whole run. init() moves the queue and history databases into a new temp folder, so no rows or
// entries carry over from one test to the next.
class BatchWindowTest : public QObject {
  Q_OBJECT
  std::unique_ptr<testsupport::ReferenceService> svc_;
  // Replaced in init(), so each test writes its files and databases into a folder of its own.
  std::unique_ptr<testsupport::TempFolder> folder_;
  // Records message boxes in place of showing them. It is installed once for the run and again
  // before each test.
  testsupport::BoxRecorder boxes_;

  // The mode goes straight to the BatchWindow. With the default, the first test expects the mode
  // label to read V3. A window that is never exposed only logs a warning, and the test goes on.
  std::unique_ptr<BatchWindow> open_window(int mode = 2) {
    auto window = std::make_unique<BatchWindow>(
        workspace_test::new_signed_in_session(*svc_, testsupport::kVipUser, testsupport::kVipPassword), "vip", mode);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
    return window;
  }

  // Builds the path from the name's bytes as UTF-8, so Chinese names give the same file names
  // under any locale. A name such as "sub/d.txt" is split into folders, and the folder must
  // already exist.
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_->path() / fs::path(std::u8string(name.begin(), name.end()));
    batch_test::write_bytes(path, bytes);
    return path;
  }

  // The spy is made before add_files, so a files_added signal sent during the call is still
  // caught. A failed QVERIFY is recorded but only returns from this helper, not from the calling
  // test.
  static void add_and_wait(BatchWindow* window, const QStringList& paths) {
    QSignalSpy added(window, &BatchWindow::files_added);
    window->add_files(paths);
    QVERIFY(added.wait(kWaitMs));
  }

 private slots:
  // Runs once. After the origin override, every web::service call in the run goes to the reference
  // service.
  void initTestCase() {
    shell::apply_application_look();
    svc_ = std::make_unique<testsupport::ReferenceService>();
    web::service::override_origin_for_testing(svc_->origin());
    boxes_.install();
  }
  // Runs before each test. It gives the VIP account 100000 points, so the deduction checked later
  // can be compared exactly. It resets the existing-output script to nullptr, so only the test
  // that sets one gets scripted answers.
  void init() {
    boxes_.clear();
    boxes_.install();
    svc_->clear_faults();
    svc_->set_points(testsupport::kVipUser, 100000);
    folder_ = std::make_unique<testsupport::TempFolder>("batch-window");
    workspace::batch::override_batch_queue_path_for_testing(folder_->file("batch.sqlite"));
    workspace::override_history_store_path_for_testing(folder_->file("history.sqlite"));
    BatchWindow::set_existing_output_script(nullptr);
  }
  // Faults are cleared here too, so a test that fails while a fault is set does not leave it for
  // the next test.
  void cleanup() { svc_->clear_faults(); }

  void fiveFilesOfEveryKindRunToTheirOutputsForThePointsTheCostLineSaid() {
    // The 4200-character article becomes three requests: its row later shows "2/3". The two
    // encoded files take one request each, which gives the 5 requests the summary expects.
    const fs::path long_file = write("长文章.txt", batch_test::article_of(4200));
    const fs::path gb = write("gb18030.txt", batch_test::encoded(batch_test::article_of(600),
                                                                 {TextEncoding::Gb18030, LineBreaks::CrLf}));
    const fs::path utf16 = write("utf16.txt", batch_test::encoded(batch_test::article_of(300),
                                                                  {TextEncoding::Utf16LeWithBom, LineBreaks::CrLf}));
    const fs::path empty = write("empty.txt", "");
    // The explicit length of 19 keeps the bytes after the embedded NULs, which a plain C string
    // would cut off.
    const fs::path unreadable = write("picture.txt", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\x01", 19));
    auto window = open_window();
    add_and_wait(window.get(), {local(long_file), local(gb), local(utf16), local(empty), local(unreadable)});
    // All five files get rows, including the two that can never be sent.
    QCOMPARE(row_count(window.get()), 5);

    // Before anything is sent: the two that cannot go have their state, the cost line its figures.
    QCOMPARE(state_text(window.get(), 0), QStringLiteral("等待"));
    // The empty file is marked failed at once, before anything is sent.
    QVERIFY(state_text(window.get(), 3).startsWith(QStringLiteral("失败：文件是空的")));
    QVERIFY(state_text(window.get(), 4).contains(QStringLiteral("零字节")));
    // Opens the same queue database the window writes, so the estimate is worked out apart from
    // the window's own label.
    workspace::batch::BatchQueue queue(folder_->file("batch.sqlite"));
    std::vector<long long> ids;
    for (const auto& file : queue.files("vip")) ids.push_back(file.id);
    const long estimate = batch_test::points_of(queue, ids);
    const QString summary = control<QLabel>(window.get(), "batch_summary")->text();
    // 5 requests is 3 for the long file plus 1 each for the GB18030 and UTF-16 files. The failed
    // rows add none.
    QVERIFY2(summary.contains(QStringLiteral("需 5 次请求，约 %1 积分（估算）").arg(estimate)), qPrintable(summary));
    QCOMPARE(control<QLabel>(window.get(), "batch_mode")->text(), QStringLiteral("模式：V3"));

    // Mid-run: the second request is held a moment, long enough for a picture.
    svc_->set_fault(web::service::kRewriteVip.path, "slow", 2, 1, 0, 1);
    // Taken before the run, so the real deduction can be checked against the estimate afterwards.
    const long points_before = svc_->points(testsupport::kVipUser);
    // Made before the run starts, so a run_ended signal sent early is not missed.
    QSignalSpy ended(window.get(), &BatchWindow::run_ended);
    QTest::mouseClick(control<QPushButton>(window.get(), "batch_start"), Qt::LeftButton);
    // While the slow second request is held, the long file shows its second of three segments.
    // This is the moment the screenshot catches.
    QTRY_VERIFY_WITH_TIMEOUT(state_text(window.get(), 0).startsWith(QStringLiteral("改写中 第 2/3 段")), kWaitMs);
    QVERIFY(control<QProgressBar>(window.get(), "batch_progress")->value() >= 1);
    QTRY_VERIFY_WITH_TIMEOUT(control<QLabel>(window.get(), "batch_progress_caption")->text().contains(QStringLiteral("预计还需")), kWaitMs);
    // SCREENSHOT_DIR is a string literal joined to the file name at compile time.
    QVERIFY(window->grab().save(QStringLiteral(SCREENSHOT_DIR "/batch-window-mid-run.png")));
    QVERIFY(ended.wait(kWaitMs));
    // The first argument of run_ended carries the RunEnd value as an int.
    QCOMPARE(ended.first().first().toInt(), static_cast<int>(workspace::batch::RunEnd::Finished));

    // The points actually taken equal the estimate exactly.
    QCOMPARE(svc_->points(testsupport::kVipUser), points_before - estimate);
    for (int row = 0; row < 3; ++row) {
      QVERIFY2(state_text(window.get(), row).startsWith(QStringLiteral("完成 改写率 ")), qPrintable(state_text(window.get(), row)));
    }
    // Each output keeps its source's encoding and line breaks. The long file was written as plain
    // bytes, so its output is expected as UTF-8 with LF.
    const std::vector<std::pair<fs::path, workspace::batch::TextFileFormat>> outputs = {
        {long_file, {TextEncoding::Utf8, LineBreaks::Lf}},
        {gb, {TextEncoding::Gb18030, LineBreaks::CrLf}},
        {utf16, {TextEncoding::Utf16LeWithBom, LineBreaks::CrLf}}};
    for (const auto& [source, format] : outputs) {
      const workspace::batch::DecodedTextFile output =
          workspace::batch::decode_text_file(batch_test::read_bytes(workspace::batch::output_path(source, {})));
      QVERIFY(output.readable);
      QVERIFY(output.format == format);
      QVERIFY(!output.text.empty());
    }
    // Failed files leave no output behind.
    QVERIFY(!fs::exists(workspace::batch::output_path(empty, {})));
    QVERIFY(!fs::exists(workspace::batch::output_path(unreadable, {})));
    workspace::HistoryStore history(folder_->file("history.sqlite"));
    // One history entry per finished file, 3 in all, although 5 requests were sent.
    QCOMPARE(history.list("vip", {}, 50).size(), std::size_t{3});
    // Once the run is done, nothing is left to send.
    QVERIFY(control<QLabel>(window.get(), "batch_summary")->text().contains(QStringLiteral("需 0 次请求")));
  }

  void filesComeByDragAndDropAndByFolderWithOrWithoutSubFolders() {
    write("a.txt", batch_test::article_of(100));
    write("b.TXT", batch_test::article_of(100));
    write("c.md", batch_test::article_of(100));
    // Made before the write below, which does not create folders.
    fs::create_directory(folder_->path() / "sub");
    write("sub/d.txt", batch_test::article_of(100));
    auto window = open_window();
    {
      QSignalSpy added(window.get(), &BatchWindow::files_added);
      window->add_folder(local(folder_->path()), false);
      QVERIFY(added.wait(kWaitMs));
    }
    // Without sub-folders only a.txt and b.TXT count. The extension matches without regard to
    // case, c.md is skipped and sub is not entered.
    QCOMPARE(row_count(window.get()), 2);
    {
      QSignalSpy added(window.get(), &BatchWindow::files_added);
      // With recursion set, the sub folder adds d.txt.
      window->add_folder(local(folder_->path() / "sub"), true);
      QVERIFY(added.wait(kWaitMs));
    }
    QCOMPARE(row_count(window.get()), 3);

    // A drop of a file onto the list.
    QWidget* viewport = control<QTableView>(window.get(), "batch_files")->viewport();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(local(folder_->path() / "c.md"))});
    QSignalSpy added(window.get(), &BatchWindow::files_added);
    // The viewport must accept the enter event; a real drag would deliver no drop otherwise. Here
    // both events are sent by hand.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QVERIFY(added.wait(kWaitMs));
    // A drop adds c.md even though the folder scan left it out.
    QCOMPARE(row_count(window.get()), 4);

    // Remove one, then clear the finished ones (none are finished yet).
    control<QTableView>(window.get(), "batch_files")->selectRow(0);
    // Removes the selected row 0.
    QTest::mouseClick(control<QPushButton>(window.get(), "batch_remove"), Qt::LeftButton);
    QCOMPARE(row_count(window.get()), 3);
    QTest::mouseClick(control<QPushButton>(window.get(), "batch_clear_finished"), Qt::LeftButton);
    // No row has finished yet, so clearing the finished ones leaves all 3.
    QCOMPARE(row_count(window.get()), 3);
  }

  void pauseFinishesTheRequestStopAsksFirstAndStartGoesOn() {
    std::vector<QString> paths;
    for (int i = 0; i < 3; ++i) paths.push_back(local(write("f" + std::to_string(i) + ".txt", batch_test::article_of(150))));
    auto window = open_window();
    add_and_wait(window.get(), {paths[0], paths[1], paths[2]});

    // Pause while the first request is held: it finishes, and nothing else is sent.
    svc_->set_fault(web::service::kRewriteVip.path, "slow", 1, 1);
    QSignalSpy ended(window.get(), &BatchWindow::run_ended);
    // Starts directly, not through the button.
    window->start();
    QTRY_VERIFY_WITH_TIMEOUT(state_text(window.get(), 0).startsWith(QStringLiteral("改写中")), kWaitMs);
    // Pauses while the first request is still held by the slow fault.
    QTest::mouseClick(control<QPushButton>(window.get(), "batch_pause"), Qt::LeftButton);
    QVERIFY(ended.wait(kWaitMs));
    // takeFirst empties the spy, so each later check again reads the newest end at index 0.
    QCOMPARE(ended.takeFirst().first().toInt(), static_cast<int>(workspace::batch::RunEnd::Paused));
    // The held request is finished, not dropped. Row 1 stays waiting.
    QVERIFY(state_text(window.get(), 0).startsWith(QStringLiteral("完成")));
    QCOMPARE(state_text(window.get(), 1), QStringLiteral("等待"));

    // Stop asks first: "no" lets the run go on, "yes" stops it.
    svc_->set_fault(web::service::kRewriteVip.path, "stall", 3, 1);
    // The run picks up at row 1, the first unfinished file.
    window->start();
    QTRY_VERIFY_WITH_TIMEOUT(state_text(window.get(), 1).startsWith(QStringLiteral("改写中")), kWaitMs);
    QStringList asked;
    // The script answers message boxes and collects their texts. The first answer is No.
    shell::set_box_script([&asked](const shell::BoxRequest& request) {
      asked << shell::box_text(request);
      return shell::BoxAnswer::No;
    });
    // stop() returns false when the question is declined, and the run goes on.
    QVERIFY(!window->stop());
    QVERIFY(window->running());
    shell::set_box_script([&asked](const shell::BoxRequest& request) {
      asked << shell::box_text(request);
      return shell::BoxAnswer::Yes;
    });
    // With Yes, stop() returns true.
    QVERIFY(window->stop());
    // One question for each call to stop().
    QCOMPARE(asked.size(), 2);
    QVERIFY(asked.first().contains(QStringLiteral("停止批量改写吗")));
    QVERIFY(ended.wait(kWaitMs));
    QCOMPARE(ended.takeFirst().first().toInt(), static_cast<int>(workspace::batch::RunEnd::Stopped));
    // Cleared so the resumed run can finish.
    svc_->clear_faults();

    // The next sign-in offers what is left, and going on finishes it.
    boxes_.install();
    QVERIFY(workspace::offer_unfinished_batch("vip"));
    // Two files are left: the stopped row 1 and the untouched row 2.
    QVERIFY(boxes_.texts().contains(QStringLiteral("上次的批量改写还有 2 个文件未完成，是否继续？")));
    // The other account has no unfinished batch, so nothing is offered.
    QVERIFY(!workspace::offer_unfinished_batch("demo"));
    // The same window goes on and finishes the two that are left.
    window->start();
    QVERIFY(ended.wait(kWaitMs));
    QCOMPARE(ended.takeFirst().first().toInt(), static_cast<int>(workspace::batch::RunEnd::Finished));
    for (int row = 0; row < 3; ++row) QVERIFY(state_text(window.get(), row).startsWith(QStringLiteral("完成")));
    QTest::mouseClick(control<QPushButton>(window.get(), "batch_clear_finished"), Qt::LeftButton);
    // All three rows are finished, so clearing removes them all.
    QCOMPARE(row_count(window.get()), 0);
  }

  void anOutputThereAlreadyIsAskedAboutWithThreeChoices() {
    const fs::path source = write("文章.txt", batch_test::article_of(120));
    // The existing default output holds "mine"; the test checks later that it is never
    // overwritten.
    batch_test::write_bytes(workspace::batch::output_path(source, {}), "mine");
    auto window = open_window();
    add_and_wait(window.get(), {local(source)});
    QStringList asked;
    // The script gets the output file name and answers SaveNumbered.
    BatchWindow::set_existing_output_script([&asked](const QString& name) {
      asked << name;
      return workspace::batch::ExistingOutput::SaveNumbered;
    });
    QSignalSpy ended(window.get(), &BatchWindow::run_ended);
    window->start();
    QVERIFY(ended.wait(kWaitMs));
    // Asked exactly once, about the default name.
    QCOMPARE(asked, QStringList{QStringLiteral("文章_改写.txt")});
    QCOMPARE(batch_test::read_bytes(workspace::batch::output_path(source, {})), std::string("mine"));
    // A third argument of 2 gives the numbered name, shown in the Output column as "(2)".
    QVERIFY(fs::exists(workspace::batch::output_path(source, {}, 2)));
    auto* table = control<QTableView>(window.get(), "batch_files");
    QCOMPARE(table->model()->index(0, workspace::BatchFileModel::Output).data().toString(),
             QStringLiteral("文章_改写(2).txt"));
  }

  void theWorkspaceButtonAndCtrlBOpenTheBatchWindow() {
    auto workspace_window = std::make_unique<workspace::WorkspaceWindow>(
        workspace_test::new_signed_in_session(*svc_, testsupport::kVipUser, testsupport::kVipPassword));
    workspace_window->set_user_name("vip");
    workspace_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(workspace_window.get()));
    // Looks only at visible top-level widgets. A closed window is hidden, so it counts as gone.
    auto find_batch = [] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<BatchWindow*>(widget); window && window->isVisible()) return window;
      }
      return static_cast<BatchWindow*>(nullptr);
    };
    QVERIFY(find_batch() == nullptr);
    // Activated first so that Ctrl+B reaches this window's shortcut.
    workspace_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(workspace_window.get()));
    QTest::keyClick(workspace_window.get(), Qt::Key_B, Qt::ControlModifier);
    QTRY_VERIFY(find_batch() != nullptr);
    find_batch()->close();
    QTRY_VERIFY(find_batch() == nullptr);
    // The button is found by its object name; its text is checked separately.
    auto* button = control<QPushButton>(workspace_window.get(), "按钮_批量改写");
    QCOMPARE(button->text(), QStringLiteral("批量改写"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(find_batch() != nullptr);
    // Saves a 999 by 38 strip from the top-left corner as the top-bar picture.
    QVERIFY(workspace_window->grab().copy(0, 0, 999, 38).save(QStringLiteral(SCREENSHOT_DIR "/batch-button-top-bar.png")));
    find_batch()->close();
  }
};

// QTEST_MAIN creates the QApplication. The moc include is needed because the Q_OBJECT class is
// defined in this .cpp file.
QTEST_MAIN(BatchWindowTest)
#include "batch_window_test.moc"
