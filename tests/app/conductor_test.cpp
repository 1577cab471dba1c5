// The program's conductor: which window follows the update check, and that every ending a
// window asks for reaches the orderly end or the forced exit (watched here instead of run).
#include <QApplication>
#include <QPointer>
#include <QLabel>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>

#include "account/config_file.h"
#include "account/gui/credential_store.h"
#include "account/gui/sign_in_window.h"
#include "app/conductor.h"
#include "shell/code_pages.h"
#include "shell/gui/message_box.h"
#include "shell/gui/picture_button.h"
#include "shell/install_kind.h"
#include "shell/program_end.h"
#include "test_files.h"
#include "updater/gui/update_checking_window.h"
#include "updater/gui/update_window.h"
#include "updater/manifest.h"
#include "updater/swap_script.h"
#include "web/service_api.h"
#include "workspace/batch/batch_queue.h"
#include "workspace/gui/batch_window.h"
#include "workspace/gui/workspace_window.h"

namespace {

using Outcome = updater::UpdateCheckResult::Outcome;

template <typename Window>
QList<Window*> visible_windows() {
  QList<Window*> found;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<Window*>(widget); window != nullptr && window->isVisible()) found << window;
  }
  return found;
}

}  // namespace

class ConductorTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // No service answers: the captcha of the opening fails at once, which is all it needs.
    web::service::override_origin_for_testing("https://127.0.0.1:" + std::to_string(testsupport::closed_port()));
    account::set_credential_service_for_testing(QStringLiteral("rewrite-client-conductor-%1").arg(::getpid()));
    config_folder_ = std::filesystem::temp_directory_path() / ("conductor-test-" + std::to_string(::getpid()));
    // Wine hands out process numbers again: an earlier run's folder may still be there.
    std::error_code leftover;
    std::filesystem::remove_all(config_folder_, leftover);
    std::filesystem::create_directories(config_folder_);
    account::config::override_path_for_testing((config_folder_ / "Config.ini").string());
    shell::set_box_script([](const shell::BoxRequest&) { return shell::BoxAnswer::Ok; });
  }

  void cleanupTestCase() {
    shell::set_box_script(nullptr);
    account::config::override_path_for_testing({});
    // A batch started by the offer may still hold its queue open on its worker (Windows
    // then refuses the removal): the folder is the system's temporary one.
    std::error_code ignored;
    std::filesystem::remove_all(config_folder_, ignored);
  }

  void cleanup() {
    for (QWidget* widget : QApplication::topLevelWidgets()) delete widget;
    conductor_.reset();
  }

  void theUpdateCheckDecidesWhatFollowsTheOpening_data() {
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("sign_in_windows");
    QTest::addColumn<int>("update_windows");
    QTest::addColumn<int>("orderly_ends");
    QTest::addColumn<int>("forced_exits");
    QTest::newRow("our version") << int(Outcome::Current) << 1 << 0 << 0 << 0;
    QTest::newRow("update accepted") << int(Outcome::Accepted) << 0 << 1 << 0 << 0;
    QTest::newRow("update declined") << int(Outcome::Declined) << 0 << 0 << 0 << 1;
    QTest::newRow("offline") << int(Outcome::Offline) << 0 << 0 << 1 << 0;
    QTest::newRow("manifest unreadable") << int(Outcome::ManifestUnavailable) << 0 << 0 << 1 << 0;
  }

  void theUpdateCheckDecidesWhatFollowsTheOpening() {
    QFETCH(int, outcome);
    QFETCH(int, sign_in_windows);
    QFETCH(int, update_windows);
    QFETCH(int, orderly_ends);
    QFETCH(int, forced_exits);
    open(static_cast<Outcome>(outcome));
    QTest::qWait(20);  // deferred closes have run
    QCOMPARE(visible_windows<account::SignInWindow>().size(), sign_in_windows);
    QCOMPARE(visible_windows<updater::UpdateWindow>().size(), update_windows);
    QCOMPARE(orderly_ends_, orderly_ends);
    QCOMPARE(forced_exits_, forced_exits);
  }

  // A slow update origin: a small window says the check runs, until the check ends.
  void aSlowUpdateCheckIsShownAsRunningUntilItEnds() {
    orderly_ends_ = 0;
    forced_exits_ = 0;
    app::ConductorParts parts;
    parts.fetch_update = [] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      return updater::UpdateFacts{};
    };
    parts.settle_update = [](const updater::UpdateFacts&) {
      return updater::UpdateCheckResult{Outcome::Current, {}};
    };
    parts.end_program = [this] { ++orderly_ends_; };
    parts.force_exit = [this] { ++forced_exits_; };
    conductor_ = std::make_unique<app::Conductor>(std::move(parts));
    QSignalSpy opened(conductor_.get(), &app::Conductor::opening_finished);
    conductor_->open();
    QVERIFY(visible_windows<updater::UpdateCheckingWindow>().isEmpty());
    QTRY_COMPARE(visible_windows<updater::UpdateCheckingWindow>().size(), 1);
    updater::UpdateCheckingWindow* checking = visible_windows<updater::UpdateCheckingWindow>().first();
    QCOMPARE(checking->findChild<QLabel*>()->text(), QStringLiteral("正在检查更新…"));
    QVERIFY(visible_windows<account::SignInWindow>().isEmpty());
    QVERIFY(opened.wait(5000));
    QVERIFY(visible_windows<updater::UpdateCheckingWindow>().isEmpty());
    QCOMPARE(visible_windows<account::SignInWindow>().size(), 1);
    QCOMPARE(orderly_ends_ + forced_exits_, 0);
  }

  void theSignInWindowsCloseButtonEndsTheProgram() {
    open(Outcome::Current);
    auto* close = visible_windows<account::SignInWindow>().value(0)->findChild<shell::PictureButton*>(
        QStringLiteral("图形按钮12"));
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(orderly_ends_, 1);
    QCOMPARE(forced_exits_, 0);
  }

  void aSignInWithoutPageTokenEndsTheProgramAtOnce() {
    open(Outcome::Current);
    emit visible_windows<account::SignInWindow>().value(0)->sign_in_unfinished();
    QCOMPARE(forced_exits_, 1);
    QCOMPARE(orderly_ends_, 0);
  }

  void aSignInHandsOverToTheWorkspaceWindow() {
    open(Outcome::Current);
    QPointer<account::SignInWindow> sign_in = visible_windows<account::SignInWindow>().value(0);
    emit sign_in->signed_in(QStringLiteral("作者"));
    QCOMPARE(visible_windows<workspace::WorkspaceWindow>().size(), 1);
    QCOMPARE(visible_windows<workspace::WorkspaceWindow>().first()->findChild<QLabel*>(QStringLiteral("透明标签_用户名"))->text(),
             QStringLiteral("作者"));
    QTRY_VERIFY(sign_in.isNull());
  }

  // A batch the account left unfinished is offered once the workspace is up, and going on
  // opens the batch window; another account is not asked.
  void aSignInOffersTheAccountsUnfinishedBatch_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("batch_windows");
    QTest::newRow("go on") << QStringLiteral("作者") << int(shell::BoxAnswer::Yes) << true << 1;
    QTest::newRow("not now") << QStringLiteral("作者") << int(shell::BoxAnswer::No) << true << 0;
    QTest::newRow("another account") << QStringLiteral("读者") << int(shell::BoxAnswer::Yes) << false << 0;
  }

  void aSignInOffersTheAccountsUnfinishedBatch() {
    QFETCH(QString, account);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(int, batch_windows);
    // A queue file per row: on Windows the last row's file is still open (its window's queue
    // lives on a worker) and cannot be removed.
    const std::string queue_path =
        (config_folder_ / ("batch-" + QByteArray(QTest::currentDataTag()).replace(' ', '-').toStdString() + ".sqlite"))
            .string();
    workspace::batch::override_batch_queue_path_for_testing(queue_path);
    {
      workspace::batch::BatchQueue queue(queue_path);
      workspace::batch::QueuedFile file;
      file.account = text::gbk("作者");
      file.source = (config_folder_ / "article.txt").string();
      file.chars = 6;
      QVERIFY(queue.add(file, {text::gbk("一篇文章。")}) != 0);
    }
    QStringList questions;
    shell::set_box_script([&](const shell::BoxRequest& request) {
      questions << shell::box_text(request);
      return static_cast<shell::BoxAnswer>(answer);
    });
    open(Outcome::Current);
    QPointer<account::SignInWindow> sign_in = visible_windows<account::SignInWindow>().value(0);
    emit sign_in->signed_in(account);
    QTRY_VERIFY(sign_in.isNull());
    // The offer comes at the next turn of the event loop after the workspace shows.
    const QString offer = QStringLiteral("上次的批量改写还有 1 个文件未完成，是否继续？");
    if (asked) {
      QTRY_VERIFY(questions.contains(offer));
    } else {
      QTest::qWait(200);
      QVERIFY(!questions.contains(offer));
    }
    shell::set_box_script([](const shell::BoxRequest&) { return shell::BoxAnswer::Ok; });
    QTRY_COMPARE(visible_windows<workspace::BatchWindow>().size(), batch_windows);
    workspace::batch::override_batch_queue_path_for_testing({});
  }

  void theWorkspaceEndsTheProgramByItsCloseButtonOrWhenTheSessionIsOver() {
    open(Outcome::Current);
    workspace::WorkspaceWindow* window = conductor_->open_workspace(QStringLiteral("作者"));
    QTest::mouseClick(window->findChild<shell::PictureButton*>(QStringLiteral("图形按钮3")), Qt::LeftButton);
    QCOMPARE(orderly_ends_, 1);
    emit window->session_over();
    QCOMPARE(forced_exits_, 1);
  }

  // What an earlier update left beside the program goes at the opening, unless the package
  // manager installed the program: then its folder is not the program's to tidy.
  void theOpeningTidiesUpdateLeftoversOnlyBesideAPortableProgram_data() {
    QTest::addColumn<int>("install");
    QTest::addColumn<bool>("left_in_place");
    QTest::newRow("portable") << int(shell::InstallKind::Portable) << false;
    QTest::newRow("package-managed") << int(shell::InstallKind::PackageManaged) << true;
  }

  void theOpeningTidiesUpdateLeftoversOnlyBesideAPortableProgram() {
    QFETCH(int, install);
    QFETCH(bool, left_in_place);
    const std::filesystem::path leftover = std::filesystem::path(shell::program_folder()) / updater::kDownloadFileName;
    testsupport::write_file(leftover, "partial download", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    shell::set_install_kind(static_cast<shell::InstallKind>(install));
    open(Outcome::Current);
    shell::set_install_kind(shell::InstallKind::Portable);
    const bool still_there = std::filesystem::exists(leftover);
    std::filesystem::remove(leftover);
    QCOMPARE(still_there, left_in_place);
    QCOMPARE(visible_windows<account::SignInWindow>().size(), 1);
  }

  void theUpdateWindowsEndingsEndTheProgram() {
    open(Outcome::Accepted);
    updater::UpdateWindow* window = visible_windows<updater::UpdateWindow>().value(0);
    QVERIFY(window);
    emit window->update_failed();
    emit window->quit_confirmed();
    QCOMPARE(orderly_ends_, 2);
    QCOMPARE(forced_exits_, 0);
  }

 private:
  void open(Outcome outcome) {
    orderly_ends_ = 0;
    forced_exits_ = 0;
    app::ConductorParts parts;
    const updater::UpdateManifest manifest = updater::read_manifest(text::gbk("版本号：【2.4】更新内容：【新】"));
    parts.fetch_update = [] { return updater::UpdateFacts{}; };
    parts.settle_update = [outcome, manifest](const updater::UpdateFacts&) {
      return updater::UpdateCheckResult{outcome, manifest};
    };
    parts.end_program = [this] { ++orderly_ends_; };
    parts.force_exit = [this] { ++forced_exits_; };
    conductor_ = std::make_unique<app::Conductor>(std::move(parts));
    QSignalSpy opened(conductor_.get(), &app::Conductor::opening_finished);
    conductor_->open();
    QVERIFY(opened.wait(10000));
  }

  std::unique_ptr<app::Conductor> conductor_;
  std::filesystem::path config_folder_;
  int orderly_ends_ = 0;
  int forced_exits_ = 0;
};

QTEST_MAIN(ConductorTest)
#include "conductor_test.moc"
