// The start-up check and the update window's download as the program's conductor runs them,
// each in a child process (this executable started again with "--child"), because every
// branch ends the process one way or another: the test reads what the child printed and how
// it ended.
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "test_files.h"
#include "http_fetch.h"
#include "reference_service.h"
#include "account/gui/sign_in_window.h"
#include "app/conductor.h"
#include "shell/gui/application.h"
#include "shell/gui/message_box.h"
#include "shell/gui/qt_text.h"
#include "shell/install_kind.h"
#include "shell/program_end.h"
#include "updater/gui/update_window.h"
#include "updater/manifest.h"
#include "updater/program_place.h"
#include "updater/update_origins.h"
#include "updater/update_signature.h"
#include "web/service_api.h"

namespace fs = std::filesystem;

namespace {

using testsupport::read_all;
using testsupport::write_file;
using testsupport::closed_port;

// ---- the child side -------------------------------------------------------------------

// One line per event, written at once: the child may be ended by a signal at any moment.
void say(const QString& line) {
  // The newline is added before the write so that the line and its end go out in one call. ::write
  // skips stdio buffering, so nothing is left in a buffer when the child is killed or leaves
  // through std::_Exit.
  const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
  // The result is deliberately ignored; a short or failed write only drops that line from the
  // output the test parses.
  [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Gives the word printed in a BOX line for a button set. Ok and any value outside the named cases
// both reach the return after the switch.
const char* buttons_name(shell::BoxButtons buttons) {
  switch (buttons) {
    case shell::BoxButtons::YesNo: return "YesNo";
    case shell::BoxButtons::OkCancel: return "OkCancel";
    case shell::BoxButtons::Ok: break;
  }
  return "Ok";
}

// Same scheme as buttons_name: Information and any unnamed value both end at the return after the
// switch.
const char* icon_name(shell::BoxIcon icon) {
  switch (icon) {
    case shell::BoxIcon::Question: return "Question";
    case shell::BoxIcon::None: return "None";
    case shell::BoxIcon::Information: break;
  }
  return "Information";
}

// Every box is printed and answered: the update question with No only for "no", the
// question on closing with Cancel only for "cancel".
void answer_boxes_with(const QString& answer) {
  // The script takes the place of the real dialog. Each request is printed as
  // BOX|caption|text|buttons|icon, with caption and text passed through shell::from_gbk so the
  // test can compare whole lines against its literals.
  shell::set_box_script([answer](const shell::BoxRequest& request) {
    say(QStringLiteral("BOX|%1|%2|%3|%4")
            .arg(shell::from_gbk(request.caption), shell::from_gbk(request.text),
                 QString::fromLatin1(buttons_name(request.buttons)), QString::fromLatin1(icon_name(request.icon))));
    // Any answer other than "no" gives Yes here. The closing tests pass "ok" or "cancel", so they
    // still accept the update offer, e.g. "cancel" answers this box Yes and the closing box
    // Cancel.
    if (request.buttons == shell::BoxButtons::YesNo) {
      return answer == QLatin1String("no") ? shell::BoxAnswer::No : shell::BoxAnswer::Yes;
    }
    // Only "cancel" gives Cancel; "ok" and "yes" both give Ok.
    if (request.buttons == shell::BoxButtons::OkCancel) {
      return answer == QLatin1String("cancel") ? shell::BoxAnswer::Cancel : shell::BoxAnswer::Ok;
    }
    // Boxes with a single button are always acknowledged.
    return shell::BoxAnswer::Ok;
  });
}

// The sign-in window is reported as the outcome; every other window by its title.
void report_visible_windows() {
  // Only visible top-level widgets are reported, so windows that were created but hidden do not
  // show up.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible()) continue;
    // The sign-in window gives only an OUTCOME line and no WINDOW line, which lets tests require
    // ShowSignIn while forbidding any WINDOW| line.
    if (qobject_cast<account::SignInWindow*>(widget)) {
      say(QStringLiteral("OUTCOME|ShowSignIn"));
      continue;
    }
    // The update window gives both its OUTCOME line and, below, the usual WINDOW line with its
    // title.
    if (qobject_cast<updater::UpdateWindow*>(widget)) say(QStringLiteral("OUTCOME|UpdateWindowOpened"));
    QString line = QStringLiteral("WINDOW|") + widget->windowTitle();
    // The text of a child label named 标签1 is appended when there is one, e.g.
    // "WINDOW|更新日志|当前版本：2.3" for the update window.
    if (auto* label = widget->findChild<QLabel*>(QStringLiteral("标签1"))) line += QLatin1Char('|') + label->text();
    say(line);
  }
}

// Returns the first top-level UpdateWindow, visible or not, or nullptr; child_main turns nullptr
// into exit code 5.
updater::UpdateWindow* update_window() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<updater::UpdateWindow*>(widget)) return window;
  }
  return nullptr;
}

// Prints the window's state once the download has started, each new caption of the
// percentage label, and the moment the speed and size labels disappear.
void watch_download(updater::UpdateWindow* window) {
  // Fields are title, enabled or disabled, height in pixels and the progress bar's style sheet.
  // The test compares the height with updater::kDownloadClientHeight.
  say(QStringLiteral("STATE|%1|%2|%3|%4")
          .arg(window->windowTitle())
          .arg(window->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"))
          .arg(window->height())
          .arg(window->findChild<QProgressBar*>(QStringLiteral("进度条1"))->styleSheet()));
  // Parenting the timer to the window ends the polling when the window is destroyed.
  auto* timer = new QTimer(window);
  // The lambda is not mutable, so state that must change between ticks lives behind shared
  // pointers that all copies of the lambda share.
  auto last = std::make_shared<QString>();
  auto hidden_reported = std::make_shared<bool>(false);
  // Passing the window as context drops the connection together with the window.
  QObject::connect(timer, &QTimer::timeout, window, [window, last, hidden_reported] {
    // Reported once, when both labels are hidden. APPLIED is printed at the same moment, so the
    // count it gives is the number of window updates up to that point.
    if (!*hidden_reported && window->findChild<QLabel*>(QStringLiteral("标签_下载速度"))->isHidden() &&
        window->findChild<QLabel*>(QStringLiteral("标签_总大小"))->isHidden()) {
      *hidden_reported = true;
      say(QStringLiteral("LABELS_HIDDEN"));
      say(QStringLiteral("APPLIED|%1").arg(window->progress_updates_applied()));
    }
    // Only changes are printed. Each countdown caption therefore appears once, and the test can
    // compare their positions in the output.
    const QString caption = window->findChild<QLabel*>(QStringLiteral("标签_已完成百分比"))->text();
    if (caption != *last) {
      *last = caption;
      say(QStringLiteral("CAPTION|") + caption);
    }
  });
  // Polls every 20 ms; a caption that is replaced within one interval can be missed.
  timer->start(20);
}

// --child check|check-packaged ORIGIN PROBE ANSWER [FOLDER PROGRAM]
// --child download ORIGIN PROBE ANSWER FOLDER PROGRAM THEN(none|busy|ok|cancel)
int child_main(int argc, char** argv) {
  // Argument layout: [1] "--child", [2] mode, [3] manifest origin, [4] probe address, [5] box
  // answer, [6] folder, [7] program name, [8] what to do during the download.
  QApplication app(argc, argv);
  shell::apply_application_look();
  const QStringList args = QApplication::arguments();
  const QString mode = args.value(2);
  // The offline test passes a closed port as the probe, and the unreachable-manifest test passes a
  // closed port as the origin.
  updater::override_origins_for_testing(args.value(3).toStdString(), args.value(4).toStdString());
  // The sign-in window's captcha finds no service: this test is about the update.
  web::service::override_origin_for_testing("https://127.0.0.1:" + std::to_string(closed_port()));
  answer_boxes_with(args.value(5));
  // The test reads the CLEANUP line to tell whether the registered clean-ups ran before the
  // process ended.
  shell::register_cleanup([] { say(QStringLiteral("CLEANUP")); });
  // QStringList::value returns an empty string past the end, so check runs without FOLDER and
  // PROGRAM give both fields empty.
  updater::override_program_place_for_testing(
      updater::ProgramPlace{args.value(6).toStdString(), args.value(7).toStdString()});
  // As the Linux package's program runs.
  if (mode == QLatin1String("check-packaged")) shell::set_install_kind(shell::InstallKind::PackageManaged);

  // The real conductor with the real check, orderly end and forced exit.
  app::Conductor conductor;
  // The spy is connected before open() so that no emission after the connection can be missed.
  QSignalSpy opened(&conductor, &app::Conductor::opening_finished);
  conductor.open();
  // The check waits for the network on a worker; what it decides follows its end.
  if (!opened.wait(60000)) std::_Exit(6);
  // Lets the windows shown as a result of the opening become visible before the scan.
  QApplication::processEvents();
  report_visible_windows();
  // Both check and check-packaged stop here with code 0 through std::_Exit, which skips clean-ups.
  // A CLEANUP line in a check run can therefore only come from an ending the program took on its
  // own.
  if (mode.startsWith(QLatin1String("check"))) std::_Exit(0);

  // Only the download mode goes on; it needs the update window that the Yes answer opened.
  updater::UpdateWindow* window = update_window();
  // Code 5 means no update window exists after the opening.
  if (!window) std::_Exit(5);
  // The test expects the window to be in its downloading state (disabled, new title) after this
  // click.
  QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
  // Started after the click so that STATE describes the window once the download has begun.
  watch_download(window);
  // "busy" blocks the UI thread for 400 ms right after the loop starts. aFastDownload... then
  // expects fewer window updates than the 2048 progress reports.
  if (args.value(8) == QLatin1String("busy")) {
    // The UI thread is held up while the download races on: its reports must pile up into one.
    QTimer::singleShot(0, window, [] { QThread::msleep(400); });
  } else if (args.value(8) != QLatin1String("none")) {
    // The download stalls on the service's side; close the window while it runs.
    QTimer::singleShot(300, window, [window] {
      // With Cancel the window stays visible and STILL_OPEN is printed. With Ok the test instead
      // expects a normal exit with code 0 and CLEANUP.
      window->close();
      if (window->isVisible()) say(QStringLiteral("STILL_OPEN"));
    });
  }
  // After a successful update the test expects a CrashExit: the update script ends the child by
  // its id.
  QApplication::exec();
  shell::end_program();  // the last window closed, as the program's own loop does
}

// ---- the test side --------------------------------------------------------------------




std::string program_text(const std::string& version) {
  // A shell script that writes VERSION into a file named marker beside itself. The marker shows
  // which program was started, e.g. "new\n", and the full text is compared with the swapped-in
  // file.
  return "#!/bin/sh\necho " + version + " > \"$(dirname \"$0\")/marker\"\n";
}

// What a child run left behind: its stdout split into lines, and how and with what code it ended.
struct ChildRun {
  QStringList lines;
  QProcess::ExitStatus exit_status = QProcess::NormalExit;
  int exit_code = -1;

  // Whole-line match; a line with extra fields does not count.
  bool has(const QString& line) const { return lines.contains(line); }
  bool has_prefix(const QString& prefix) const {
    return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(prefix); });
  }
};

}  // namespace

class UpdateFlowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The per-process folder keeps concurrent runs apart; remove_all clears a leftover from an
    // earlier run that had the same pid.
    root_ = fs::temp_directory_path() / ("update-flow-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "release");
    // The release file is the "new" version of the script, the content the later swap checks
    // expect.
    write_file(root_ / "release" / "new_program", program_text("new"), fs::perms::owner_read | fs::perms::owner_write);
    testsupport::ReferenceServiceOptions options;
    options.manifest_version = "2.4";
    options.release_dir = (root_ / "release").string();
    // The service offers version 2.4; the tests expect the running copy to report 2.3, as the
    // update window's label shows.
    service_ = std::make_unique<testsupport::ReferenceService>(options);
    // probe_ is a reachable address for the connectivity probe; closed_ points at a port with no
    // listener, for the offline and unreachable cases.
    probe_ = service_->update_origin() + "/";
    closed_ = "http://127.0.0.1:" + std::to_string(closed_port());
    // The manifest the service made for its signed release.
    testsupport::FetchRequest request;
    // Keeps the manifest the service generated so that init() can restore it before every test
    // function.
    request.url = service_->update_origin() + "/gx.txt";
    release_manifest_ = testsupport::fetch(request).body;
    // Later tests replace or erase the signature field and rely on it being present.
    QVERIFY(release_manifest_.find(updater::signature_marker()) != std::string::npos);
  }

  void cleanupTestCase() {
    // The service is stopped before its release folder under root_ is removed.
    service_.reset();
    fs::remove_all(root_);
  }

  void init() {
    // Runs before each test function, so faults and manifests set by one test do not carry over to
    // the next.
    service_->clear_faults();
    service_->set_manifest(release_manifest_, true);
  }

  void theSameVersionShowsSignInAndAsksNothing() {
    // Same version as the running copy, written without a signature field.
    service_->set_manifest("版本号：【2.3】\r\n更新内容：【无】\r\n");
    const ChildRun run = run_child({"check", service_->update_origin(), probe_, "yes"});
    QVERIFY2(run.has(QStringLiteral("OUTCOME|ShowSignIn")), qPrintable(run.lines.join('\n')));
    QVERIFY(!run.has_prefix(QStringLiteral("BOX|")));
    QVERIFY(!run.has_prefix(QStringLiteral("WINDOW|")));
  }

  void anOlderVersionIsNotOfferedAndTheProgramGoesOn() {
    std::string older = release_manifest_;
    const std::string field = updater::version_marker() + "2.4" + updater::field_end_marker();
    // Only the version field changes, from 2.4 to 2.2, and the signature text stays as it was.
    older.replace(older.find(field), field.size(), updater::version_marker() + "2.2" + updater::field_end_marker());
    service_->set_manifest(older, true);
    const ChildRun run = run_child({"check", service_->update_origin(), probe_, "yes"});
    QVERIFY2(run.has(QStringLiteral("OUTCOME|ShowSignIn")), qPrintable(run.lines.join('\n')));
    QVERIFY(!run.has_prefix(QStringLiteral("BOX|")));
  }

  void anotherVersionAskedYesOpensTheUpdateWindow() {
    const ChildRun run = run_child({"check", service_->update_origin(), probe_, "yes"});
    QVERIFY2(run.has(QStringLiteral("BOX|信息：|软件版本已更新至：2.4，是否更新？|YesNo|None")), qPrintable(run.lines.join('\n')));
    QVERIFY(run.has(QStringLiteral("OUTCOME|UpdateWindowOpened")));
    QVERIFY(run.has(QStringLiteral("WINDOW|更新日志|当前版本：2.3")));
  }

  void anotherVersionAskedNoEndsAtOnceWithoutAWindow() {
    // "no" takes the forced exit: a normal exit status, but no CLEANUP line.
    const ChildRun run = run_child({"check", service_->update_origin(), probe_, "no"});
    QVERIFY2(run.has(QStringLiteral("BOX|信息：|软件版本已更新至：2.4，是否更新？|YesNo|None")), qPrintable(run.lines.join('\n')));
    QCOMPARE(run.exit_status, QProcess::NormalExit);
    QVERIFY(!run.has_prefix(QStringLiteral("OUTCOME|")));
    QVERIFY(!run.has_prefix(QStringLiteral("WINDOW|")));
    QVERIFY(!run.has(QStringLiteral("CLEANUP")));  // the forced exit skips the clean-up
  }

  // A newer version that the client could not verify, one that only the package manager may
  // install, or one that could not be swapped in where the program is (a folder longer than
  // the system's paths may be), is told about in the standard box before anything is
  // downloaded; then the sign-in window shows as with no update, and no question is asked
  // whose "Yes" could only fail.
  void aNewerVersionThisCopyCannotTakeIsToldAndSignInShows_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("keep_signature");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("folder");
    // "/tmp/" plus 4096 characters gives a 4101-character folder.
    const QString too_long = QStringLiteral("/tmp/") + QString(4096, QLatin1Char('x'));
    QTest::newRow("portable, unsigned") << QStringLiteral("check") << false
        << QStringLiteral("BOX|信息：|软件版本已更新至：2.4，但该更新没有有效的签名，无法验证，将继续使用当前版本。|Ok|Information")
        << QString();
    QTest::newRow("package-managed, signed") << QStringLiteral("check-packaged") << true
        << QStringLiteral("BOX|信息：|软件版本已更新至：2.4。本程序由系统的软件包管理器安装，请通过软件包管理器更新。|Ok|Information")
        << QString();
    QTest::newRow("package-managed, unsigned") << QStringLiteral("check-packaged") << false
        << QStringLiteral("BOX|信息：|软件版本已更新至：2.4。本程序由系统的软件包管理器安装，请通过软件包管理器更新。|Ok|Information")
        << QString();
    QTest::newRow("portable, signed, folder too long") << QStringLiteral("check") << true
        << QStringLiteral("BOX|信息：|程序所在文件夹的名称或长度使自动更新无法进行，请将程序移到其他文件夹后再更新。|Ok|Information")
        << too_long;
  }

  void aNewerVersionThisCopyCannotTakeIsToldAndSignInShows() {
    QFETCH(QString, mode);
    QFETCH(bool, keep_signature);
    QFETCH(QString, box);
    QFETCH(QString, folder);
    std::string manifest = release_manifest_;
    if (!keep_signature) {
      // The field is rebuilt from the parsed signature and cut out. The QCOMPARE below confirms
      // that the edited manifest now parses with an empty signature.
      const std::string field = updater::signature_field(updater::read_manifest(manifest).signature);
      manifest.erase(manifest.find(field), field.size());
      QCOMPARE(updater::read_manifest(manifest).signature, std::string());
    }
    service_->set_manifest(manifest, true);
    std::vector<std::string> arguments{mode.toStdString(), service_->update_origin(), probe_, "yes"};
    // Only the long-folder row gives a folder; the other rows leave the program place empty.
    if (!folder.isEmpty()) arguments.insert(arguments.end(), {folder.toStdString(), "app"});
    const ChildRun run = run_child(arguments);
    const QString log = run.lines.join('\n');
    QVERIFY2(run.has(box), qPrintable(log));
    QVERIFY2(run.has(QStringLiteral("OUTCOME|ShowSignIn")), qPrintable(log));
    QVERIFY(!run.has_prefix(QStringLiteral("WINDOW|")));
    // No line carries YesNo, so no update question was asked at all.
    QVERIFY(!run.lines.filter(QStringLiteral("|YesNo|")).size());
  }

  void offlineTellsTheUserAndEnds() {
    // The manifest origin is live but the probe is closed, so the offline message comes first,
    // followed by an orderly end.
    const ChildRun run = run_child({"check", service_->update_origin(), closed_ + "/", "yes"});
    QVERIFY2(run.has(QStringLiteral("BOX|信息：|您未联网，暂时无法使用此服务。|Ok|Information")), qPrintable(run.lines.join('\n')));
    QVERIFY(run.has(QStringLiteral("CLEANUP")));
    QVERIFY(!run.has_prefix(QStringLiteral("OUTCOME|")));
    QVERIFY(!run.has_prefix(QStringLiteral("WINDOW|")));
  }

  void anUnreachableManifestTellsTheUserAndEnds() {
    // The manifest origin is closed while the probe is live.
    const ChildRun run = run_child({"check", closed_, probe_, "yes"});
    QVERIFY2(run.has(QStringLiteral("BOX|信息：|无法连接到更新服务器，请稍后再试。|Ok|Information")),
             qPrintable(run.lines.join('\n')));
    QVERIFY(run.has(QStringLiteral("CLEANUP")));
    QVERIFY(!run.has_prefix(QStringLiteral("OUTCOME|")));
  }

  void updateNowDownloadsCountsDownAndRestartsTheNewProgram() {
    // The folder's name contains a space, so the swap has to work on such a path.
    const fs::path folder = root_ / "program folder";
    fs::create_directories(folder);
    // owner_all makes the old program executable, like an installed copy.
    write_file(folder / "app", program_text("old"), fs::perms::owner_all);
    const ChildRun run = run_child({"download", service_->update_origin(), probe_, "yes", folder.string(), "app", "none"});
    const QString log = run.lines.join('\n');

    QVERIFY2(run.has(QStringLiteral("STATE|发现新版本，正在自动更新……|disabled|%1|"
                                     "QProgressBar::chunk { background-color: rgb(0, 255, 0); }")
                         .arg(updater::kDownloadClientHeight)),
             qPrintable(log));
    // The countdown, one second apart, after the speed and size labels went away.
    const qsizetype hidden = run.lines.indexOf(QStringLiteral("LABELS_HIDDEN"));
    const qsizetype three = run.lines.indexOf(QStringLiteral("CAPTION|更新完毕，等待3秒自动运行新版本……"));
    const qsizetype two = run.lines.indexOf(QStringLiteral("CAPTION|更新完毕，等待2秒自动运行新版本……"));
    const qsizetype one = run.lines.indexOf(QStringLiteral("CAPTION|更新完毕，等待1秒自动运行新版本……"));
    // indexOf gives -1 for a missing line, so the chain also fails when any of the four lines is
    // absent.
    QVERIFY2(hidden >= 0 && hidden < three && three < two && two < one, qPrintable(log));
    // The script ended the child by its id, swapped the files and started the new program.
    QCOMPARE(run.exit_status, QProcess::CrashExit);
    // Retries for up to 10 s, since the script starts the new program only after the child has
    // ended.
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(folder / "marker") && read_all(folder / "marker") == "new\n", 10000);
    QCOMPARE(read_all(folder / "app"), program_text("new"));
    // The update script is expected to be gone once it is done, and neither a backup nor the
    // temporary download is expected to remain.
    QTRY_VERIFY_WITH_TIMEOUT(!fs::exists(folder / "update1.sh"), 10000);
    QVERIFY(!fs::exists(folder / "app.bak"));
    QVERIFY(!fs::exists(folder / "update.exe.tmp"));
  }

  void aFastDownloadUpdatesTheWindowFarLessOftenThanItReports() {
    // A 20 MB release (2048 reports of 10240 bytes) from a service of its own.
    const fs::path release_dir = root_ / "big release";
    fs::create_directories(release_dir);
    std::string program = program_text("big");
    // "exit 0" stops the shell before it reads the padding that follows.
    program += "exit 0\n";
    // Pads with '#' to exactly 20971520 bytes.
    program.resize(20 * 1024 * 1024, '#');
    write_file(release_dir / "big_program", program, fs::perms::owner_read | fs::perms::owner_write);
    testsupport::ReferenceServiceOptions options;
    options.manifest_version = "2.4";
    options.release_dir = release_dir.string();
    // A separate service for this release; the shared service_ still answers the probe at probe_.
    testsupport::ReferenceService big(options);

    const fs::path folder = root_ / "big";
    fs::create_directories(folder);
    write_file(folder / "app", program_text("old"), fs::perms::owner_all);
    const ChildRun run = run_child({"download", big.update_origin(), probe_, "yes", folder.string(), "app", "busy"});
    const auto applied = std::find_if(run.lines.begin(), run.lines.end(),
                                      [](const QString& line) { return line.startsWith(QStringLiteral("APPLIED|")); });
    QVERIFY2(applied != run.lines.end(), qPrintable(run.lines.join('\n')));
    // mid(8) skips the eight characters of "APPLIED|".
    const int updates = applied->mid(8).toInt();
    qInfo("%d window updates for 2048 progress reports", updates);
    // At least one update, yet fewer than the 2048 reports, shows that reports were merged.
    QVERIFY(updates >= 1);
    QVERIFY(updates < 2048);
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(folder / "marker") && read_all(folder / "marker") == "big\n", 10000);
  }

  void aForeignSignatureIsRefusedAndTheProgramStays() {
    const fs::path folder = root_ / "refusal";
    fs::create_directories(folder);
    write_file(folder / "app", program_text("old"), fs::perms::owner_all);
    // A fresh key pair, not the one the service signed its release with.
    const auto stranger = updater::generate_signing_key();
    const std::string announced = updater::read_manifest(release_manifest_).signature;
    std::string manifest = release_manifest_;
    const std::string field = updater::signature_field(announced);
    const std::string digest = updater::sha256_hex(program_text("new"));
    // Signs the same version and the digest of the real release file, so only the signer differs
    // from the announced signature.
    manifest.replace(manifest.find(field), field.size(),
                     updater::signature_field(*updater::sign_text(stranger->private_pem,
                                                                  updater::signed_update_text("2.4", digest))));
    service_->set_manifest(manifest, true);

    const ChildRun run = run_child({"download", service_->update_origin(), probe_, "yes", folder.string(), "app", "none"});
    QVERIFY2(run.has(QStringLiteral("BOX|信息：|更新文件签名无效，已取消更新。|Ok|None")), qPrintable(run.lines.join('\n')));
    QVERIFY(run.has(QStringLiteral("CLEANUP")));
    QCOMPARE(run.exit_status, QProcess::NormalExit);
    QCOMPARE(read_all(folder / "app"), program_text("old"));
    QVERIFY(!fs::exists(folder / "update.exe.tmp"));
    QVERIFY(!fs::exists(folder / "update1.sh"));
  }

  void closingDuringTheDownloadAnsweredOkEndsTheProgram() {
    const fs::path folder = root_ / "closing-ok";
    fs::create_directories(folder);
    write_file(folder / "app", program_text("old"), fs::perms::owner_all);
    // The service's "stall" fault on the release path keeps the download running when the window
    // is closed at 300 ms.
    service_->set_fault("/release/new_program", "stall", 20);
    const ChildRun run =
        run_child({"download", service_->update_origin(), probe_, "ok", folder.string(), "app", "ok"});
    QVERIFY2(run.has(QStringLiteral("BOX|询问|退出后将无法更新完成，是否退出？|OkCancel|Question")),
             qPrintable(run.lines.join('\n')));
    QCOMPARE(run.exit_status, QProcess::NormalExit);
    QCOMPARE(run.exit_code, 0);
    QVERIFY(run.has(QStringLiteral("CLEANUP")));
    QCOMPARE(read_all(folder / "app"), program_text("old"));
  }

  void closingDuringAHaltedDownloadAnsweredOkLeavesNoDownloadBehind() {
    const fs::path folder = root_ / "closing-halted";
    fs::create_directories(folder);
    write_file(folder / "app", program_text("old"), fs::perms::owner_all);
    // The same signed release, from an address whose body halts at half the file: the
    // download has begun its file when the window is closed.
    std::string manifest = release_manifest_;
    const std::string release_path = "/release/new_program";
    // Only the download path changes; the rest of the signed manifest is kept.
    manifest.replace(manifest.find(release_path), release_path.size(), "/__test/halt/new_program");
    service_->set_manifest(manifest, true);
    const ChildRun run =
        run_child({"download", service_->update_origin(), probe_, "ok", folder.string(), "app", "ok"});
    QVERIFY2(run.has(QStringLiteral("BOX|询问|退出后将无法更新完成，是否退出？|OkCancel|Question")),
             qPrintable(run.lines.join('\n')));
    QCOMPARE(run.exit_status, QProcess::NormalExit);
    QCOMPARE(run.exit_code, 0);
    QVERIFY(run.has(QStringLiteral("CLEANUP")));
    std::error_code missing;
    // The error_code overload sets missing instead of throwing when the file is absent. The check
    // passes only then, and on failure the message gives the size found.
    const auto left = fs::file_size(folder / "update.exe.tmp", missing);
    QVERIFY2(missing, qPrintable(QStringLiteral("left behind: %1 bytes").arg(left)));
    QCOMPARE(read_all(folder / "app"), program_text("old"));
  }

  void closingDuringTheDownloadAnsweredCancelKeepsTheWindowAndTheDownload() {
    const fs::path folder = root_ / "closing-cancel";
    fs::create_directories(folder);
    write_file(folder / "app", program_text("old"), fs::perms::owner_all);
    // Here the download has to finish after the close is refused, because the test waits for the
    // countdown and the swap.
    service_->set_fault("/release/new_program", "stall", 2);
    const ChildRun run =
        run_child({"download", service_->update_origin(), probe_, "cancel", folder.string(), "app", "cancel"});
    const QString log = run.lines.join('\n');
    QVERIFY2(run.has(QStringLiteral("BOX|询问|退出后将无法更新完成，是否退出？|OkCancel|Question")), qPrintable(log));
    QVERIFY2(run.has(QStringLiteral("STILL_OPEN")), qPrintable(log));
    // The download went on to the end: countdown, swap, and the new program started.
    QVERIFY2(run.has(QStringLiteral("CAPTION|更新完毕，等待1秒自动运行新版本……")), qPrintable(log));
    // No CLEANUP: the process was ended by the update script, not by an orderly exit.
    QVERIFY(!run.has(QStringLiteral("CLEANUP")));
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(folder / "marker") && read_all(folder / "marker") == "new\n", 10000);
    QCOMPARE(read_all(folder / "app"), program_text("new"));
  }

 private:
  ChildRun run_child(const std::vector<std::string>& arguments) {
    QStringList args{QStringLiteral("--child")};
    for (const std::string& argument : arguments) args << QString::fromStdString(argument);
    QProcess child;
    // The child's stderr goes to the test's own stderr; only stdout is captured and parsed.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this executable again; main sends it to child_main because of "--child".
    child.start(QCoreApplication::applicationFilePath(), args);
    ChildRun run;
    // After 40 s the child is killed and reaped, so the exit status and output are still read, and
    // the run reports a CrashExit.
    if (!child.waitForFinished(40000)) {
      child.kill();
      child.waitForFinished();
    }
    run.exit_status = child.exitStatus();
    run.exit_code = child.exitCode();
    // Output is read only after the process ends; SkipEmptyParts drops the empty piece after the
    // last newline.
    run.lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
  }

  fs::path root_;
  std::unique_ptr<testsupport::ReferenceService> service_;
  std::string probe_;
  std::string closed_;
  std::string release_manifest_;
};

int main(int argc, char** argv) {
  // The check comes before any QApplication exists, because child_main builds its own.
  if (argc > 1 && std::string(argv[1]) == "--child") return child_main(argc, argv);
  QApplication app(argc, argv);
  UpdateFlowTest test;
  // The full argv goes to qExec so that QtTest's command-line options, such as picking test
  // functions, still apply.
  return QTest::qExec(&test, argc, argv);
}

#include "update_flow_test.moc"
