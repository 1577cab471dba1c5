// The batch window against a private reference service on the offscreen platform. Prints:
//  - the time one request of a batch takes (queue, request, stored result, output written
//    in the source's encoding, history entry), as the mean over a batch of one-part files,
//    beside the floor: the workspace's own rewrite of the same article, press to pass end,
//    in the same run (goal: at most 5 ms more per request);
//  - the largest gap between ticks of a 10 ms UI-thread timer while the batch window lists
//    1000 files and runs through them (goal: under 16 ms), beside the same timer with the
//    window idle.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/figure_line.h"
#include "bench/support/median.h"
#include "shell/code_pages.h"
#include "shell/gui/application.h"
#include "shell/gui/message_box.h"
#include "shell/session_state.h"
#include "support/reference_service.h"
#include "support/temp_folder.h"
#include "web/service_api.h"
#include "workspace/batch/batch_queue.h"
#include "workspace/draft_store.h"
#include "workspace/gui/batch_window.h"
#include "workspace/gui/workspace_window.h"
#include "workspace/history_store.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRewrites = 40;
constexpr int kListedFiles = 1000;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <typename T>
T* control(QWidget* window, const char* name) {
  return window->findChild<T*>(QString::fromUtf8(name));
}

// Runs the event loop until `done` says so, ticking a 10 ms timer; the largest gap seen.
template <typename Done>
double largest_tick_gap(Done done) {
  double largest = 0;
  auto last_tick = Clock::now();
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    largest = std::max(largest, ms_since(last_tick));
    last_tick = Clock::now();
  });
  ticker.start(10);
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  poll.start(1);
  loop.exec();
  return largest;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Adds the files and runs the batch to its end; the time of the run alone.
double run_batch(workspace::BatchWindow& window, double* largest_gap = nullptr) {
  bool added = false, ended = false;
  auto added_connection = QObject::connect(&window, &workspace::BatchWindow::files_added, [&] { added = true; });
  auto ended_connection = QObject::connect(&window, &workspace::BatchWindow::run_ended, [&] { ended = true; });
  Clock::time_point start;
  const double gap = largest_tick_gap([&] {
    if (added && start == Clock::time_point()) {
      start = Clock::now();
      window.start();
    }
    return ended;
  });
  QObject::disconnect(added_connection);
  QObject::disconnect(ended_connection);
  if (largest_gap != nullptr) *largest_gap = gap;
  return ms_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  shell::apply_application_look();
  shell::set_box_script([](const shell::BoxRequest& request) {
    std::fprintf(stderr, "message: %s\n", request.text_is_utf8 ? request.text.c_str() : text::gbk_to_utf8(request.text).c_str());
    return shell::BoxAnswer::Ok;
  });
  const testsupport::TempFolder data("batch-bench");
  workspace::override_draft_store_path_for_testing(data.file("drafts.sqlite"));
  workspace::override_history_store_path_for_testing(data.file("history.sqlite"));
  workspace::batch::override_batch_queue_path_for_testing(data.file("batch.sqlite"));

  testsupport::ReferenceService svc;
  web::service::override_origin_for_testing(svc.origin());
  const auto signed_in = svc.sign_in(testsupport::kVipUser, testsupport::kVipPassword);
  auto session = std::make_shared<shell::SessionState>();
  session->cookies.assign(signed_in.cookies);
  session->csrf_token = signed_in.token;
  session->vip_expiry = testsupport::kVipExpiry;
  session->is_vip.store(1);

  const std::string article_utf8 =
      "今天天气很好，我们一起去公园散步。公园里的花开得非常漂亮，很多人在湖边拍照。"
      "傍晚的时候，我们在附近的小店吃了晚饭，然后慢慢走回家。";

  // The floor: the workspace's own rewrite of the article, press to pass end.
  auto* workspace_window = new workspace::WorkspaceWindow(session);
  workspace_window->set_user_name(testsupport::kVipUser);
  workspace_window->show();
  control<QPlainTextEdit>(workspace_window, "超级编辑框1")->setPlainText(QString::fromUtf8(article_utf8.c_str()));
  control<QComboBox>(workspace_window, "组合框1")->setCurrentIndex(2);
  QLabel* status = control<QLabel>(workspace_window, "透明标签4");
  auto* button = control<QAbstractButton>(workspace_window, "按钮1");
  std::vector<double> pressed;
  for (int i = 0; i < kRewrites; ++i) {
    status->clear();
    const Clock::time_point start = Clock::now();
    button->click();
    largest_tick_gap([&] { return status->text() == QStringLiteral("转换成功") || status->text() == QStringLiteral("转换失败"); });
    pressed.push_back(ms_since(start));
  }
  delete workspace_window;

  // The batch: the same article in one-part files, each request of it timed as a share of the run.
  std::vector<double> per_request;
  auto* window = new workspace::BatchWindow(session, testsupport::kVipUser, 2);
  window->show();
  for (int round = 0; round < 5; ++round) {
    QStringList files;
    const std::filesystem::path folder = data.path() / ("round" + std::to_string(round));
    std::filesystem::create_directory(folder);
    for (int i = 0; i < kRewrites / 5 * 2; ++i) {
      const std::filesystem::path file = folder / ("article" + std::to_string(i) + ".txt");
      write_file(file, article_utf8);
      files << QString::fromStdString(file.string());
    }
    window->add_files(files);
    per_request.push_back(run_batch(*window) / static_cast<double>(files.size()));
  }
  delete window;

  // 1000 files listed, then run through: the UI thread must keep ticking.
  std::filesystem::path many = data.path() / "many";
  std::filesystem::create_directory(many);
  QStringList many_files;
  for (int i = 0; i < kListedFiles; ++i) {
    const std::filesystem::path file = many / ("file" + std::to_string(i) + ".txt");
    write_file(file, article_utf8);
    many_files << QString::fromStdString(file.string());
  }
  workspace::batch::override_batch_queue_path_for_testing(data.file("many.sqlite"));
  window = new workspace::BatchWindow(session, testsupport::kVipUser, 2);
  window->show();
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 50);
  const Clock::time_point idle_start = Clock::now();
  const double idle_gap = largest_tick_gap([&] { return ms_since(idle_start) > 2000; });
  window->add_files(many_files);
  double listed_gap = 0;
  run_batch(*window, &listed_gap);
  delete window;

  bench::print_figure("batch, time per request (one-part files)", bench::median(per_request), bench::median(pressed), "ms",
                      bench::goal_excess_at_most(5), "floor: the workspace's own rewrite, press to pass end");
  bench::print_figure("batch window, UI gap with 1000 files listed and run", listed_gap, idle_gap, "ms",
                      bench::goal_value_at_most(16), "floor: the same timer, window idle");
  return 0;
}
