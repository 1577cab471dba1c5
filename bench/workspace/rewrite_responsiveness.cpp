// How the main window behaves around a rewrite, measured against a private reference service
// on the offscreen platform. Prints:
//  - the largest gap between ticks of a 10 ms UI-thread timer while the rewrite reply is
//    stalled 5 s by the service (goal: under 50 ms), beside the floor: the largest gap of
//    the same timer over the same time with no rewrite running;
//  - the same largest gap while the minute's session check, and then a check-in, wait 5 s
//    for a stalled reply (goal: under 50 ms as well);
//  - the largest gap of the same timer while a 2000-character result is edited by hand in
//    bursts, each followed by the comparison run again (goal: at most 16 ms over the floor);
//  - the resident memory of the process with the window open (goal: under 80 MB);
//  - press-to-result time minus the raw exchange time of the same request sent directly
//    through web_request (goal: under 5 ms), as medians over several runs.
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
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/figure_line.h"
#include "bench/support/median.h"
#include "bench/workspace/sample_articles.h"
#include "shell/code_pages.h"
#include "shell/gui/application.h"
#include "shell/gui/message_box.h"
#include "shell/session_state.h"
#include "support/reference_service.h"
#include "support/temp_folder.h"
#include "web/service_api.h"
#include "web/web_request.h"
#include "workspace/draft_store.h"
#include "workspace/gui/review_tools.h"
#include "workspace/gui/workspace_window.h"
#include "workspace/history_store.h"
#include "workspace/rewrite.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 25;
constexpr int kStallSeconds = 5;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Ticks a 10 ms timer on the UI thread until `done` says so; gives the largest gap seen.
struct TickGaps {
  double largest_ms = 0;
  long ticks = 0;
};
template <typename Done>
TickGaps watch_ticks(Done done) {
  TickGaps gaps;
  auto last_tick = Clock::now();
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    gaps.largest_ms = std::max(gaps.largest_ms, ms_since(last_tick));
    last_tick = Clock::now();
    ++gaps.ticks;
  });
  ticker.start(10);
  done();
  ticker.stop();
  return gaps;
}

template <typename T>
T* control(QWidget* window, const char* name) {
  return window->findChild<T*>(QString::fromUtf8(name));
}

void run_events_for(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

QString box_form(const std::string& gbk) {
  QString text = QString::fromStdU16String(text::multibyte_to_wide(gbk, text::kCodePageGbk));
  return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Runs the event loop until the status label shows a finished pass.
void wait_for_pass_end(QWidget* window) {
  const QString done = QStringLiteral("转换成功"), failed = QStringLiteral("转换失败");
  QLabel* status = control<QLabel>(window, "透明标签4");
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (status->text() == done || status->text() == failed) loop.quit();
  });
  poll.start(1);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  shell::apply_application_look();
  shell::set_box_script([](const shell::BoxRequest& request) {
    std::fprintf(stderr, "message: %s\n", text::gbk_to_utf8(request.text).c_str());
    return shell::BoxAnswer::Ok;
  });

  // Drafts and history of the run go to a folder of its own: every rewrite writes both.
  const testsupport::TempFolder data("rewrite-bench");
  workspace::override_draft_store_path_for_testing(data.file("drafts.sqlite"));
  workspace::override_history_store_path_for_testing(data.file("history.sqlite"));

  auto service = std::make_unique<testsupport::ReferenceService>();
  testsupport::ReferenceService& svc = *service;
  web::service::override_origin_for_testing(svc.origin());
  const auto signed_in = svc.sign_in(testsupport::kVipUser, testsupport::kVipPassword);
  auto session = std::make_shared<shell::SessionState>();
  session->cookies.assign(signed_in.cookies);
  session->csrf_token = signed_in.token;
  session->vip_expiry = testsupport::kVipExpiry;
  session->is_vip.store(1);

  auto* window = new workspace::WorkspaceWindow(session);
  window->set_user_name(testsupport::kVipUser);
  window->show();
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 50);

  const std::string article = text::gbk(
      "今天天气很好，我们一起去公园散步。公园里的花开得非常漂亮，很多人在湖边拍照。"
      "傍晚的时候，我们在附近的小店吃了晚饭，然后慢慢走回家。");
  auto* article_box = control<QPlainTextEdit>(window, "超级编辑框1");
  auto* after_box = control<QPlainTextEdit>(window, "超级编辑框3");
  auto* button = control<QAbstractButton>(window, "按钮1");
  article_box->setPlainText(QString::fromStdU16String(text::multibyte_to_wide(article, text::kCodePageGbk)));
  control<QComboBox>(window, "组合框1")->setCurrentIndex(2);

  // Press to result shown (the moment the after box receives the reworded text), each run
  // paired with the raw exchange of the same request sent directly, no window involved, so
  // both see the same service and connection state.
  std::vector<double> direct, pressed;
  Clock::time_point press_time;
  double shown_after = -1;
  QObject::connect(after_box, &QPlainTextEdit::textChanged, [&] {
    if (!after_box->toPlainText().isEmpty()) shown_after = ms_since(press_time);
  });
  for (int i = 0; i < kRuns; ++i) {
    web::WebRequestOptions options;
    options.method = web::HttpMethod::Post;
    options.body = workspace::rewrite_body(article, 2);
    options.cookie_string = &session->cookies;
    const auto start = Clock::now();
    const std::string body = web::web_request(web::service::url(web::service::kRewriteVip.path), options);
    direct.push_back(ms_since(start));
    if (body.empty()) std::fprintf(stderr, "direct request got no reply\n");

    shown_after = -1;
    press_time = Clock::now();
    button->click();
    wait_for_pass_end(window);
    if (shown_after >= 0) pressed.push_back(shown_after);
  }

  const long rss_kib = resident_kib();

  // A reply stalled by the service: the UI thread must keep ticking. The floor: the same
  // timer over the same time with the window idle.
  svc.set_fault(web::service::kRewriteVip.path, "stall", kStallSeconds);
  const auto stall_start = Clock::now();
  const TickGaps stalled = watch_ticks([&] {
    button->click();
    wait_for_pass_end(window);
  });
  const double stalled_ms = ms_since(stall_start);
  const TickGaps idle = watch_ticks([&] {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(stalled_ms), &loop, &QEventLoop::quit);
    loop.exec();
  });
  const double largest_gap = stalled.largest_ms;
  const long ticks = stalled.ticks;

  // The session check and the check-in, each with its reply stalled: the timer keeps ticking
  // over the stall and a little beyond, so a UI thread held by either shows as one long gap.
  auto gaps_while = [&](auto start) {
    return watch_ticks([&] {
      start();
      QEventLoop loop;
      QTimer::singleShot((kStallSeconds + 1) * 1000, &loop, &QEventLoop::quit);
      loop.exec();
    });
  };
  auto* session_timer = control<QTimer>(window, "时钟1");
  svc.set_fault("/zb_users/plugin/tavro_us/json/Get.php", "stall", kStallSeconds);
  const TickGaps session_check = gaps_while([&] { session_timer->start(100); });
  session_timer->start(60000);
  svc.set_fault(web::service::kCheckIn.path, "stall", kStallSeconds);
  const TickGaps check_in = gaps_while([&] { control<QAbstractButton>(window, "图形按钮1")->click(); });

  // A 2000-character result edited by hand: bursts of keystrokes 30 ms apart, each burst
  // followed by a pause long enough for the comparison to run again on its worker and come
  // back. The floor: the same timer, the window idle.
  constexpr int kEditBursts = 8;
  const auto parts = bench_text::article_sentences(2000, 7);
  auto* before_box = control<QPlainTextEdit>(window, "超级编辑框2");
  auto* review = window->findChild<workspace::ReviewTools*>();
  before_box->setPlainText(box_form(bench_text::joined(parts)));
  after_box->setPlainText(box_form(bench_text::rewritten(parts)));
  run_events_for(workspace::ReviewTools::kRecomparePauseMs + 500);
  int recompared = 0;
  QObject::connect(review, &workspace::ReviewTools::recompared, [&] { ++recompared; });
  const auto edit_start = Clock::now();
  const TickGaps editing = watch_ticks([&] {
    for (int burst = 0; burst < kEditBursts; ++burst) {
      for (int key = 0; key < 5; ++key) {
        QTextCursor cursor(after_box->document());
        cursor.setPosition(static_cast<int>(after_box->document()->characterCount() / 2));
        cursor.insertText(QStringLiteral("改"));
        run_events_for(30);
      }
      run_events_for(workspace::ReviewTools::kRecomparePauseMs + 300);
    }
  });
  const double editing_ms = ms_since(edit_start);
  const TickGaps edit_idle = watch_ticks([&] { run_events_for(static_cast<int>(editing_ms)); });

  std::printf("rewrite responsiveness (%d runs, medians)\n", kRuns);
  std::printf("  stalled reply:         %.0f ms pass, %ld ticks of a 10 ms timer, largest gap %.1f ms (goal < 50 ms)\n",
              stalled_ms, ticks, largest_gap);
  std::printf("  stalled session check: largest gap %.1f ms; stalled check-in: largest gap %.1f ms (goal < 50 ms)\n",
              session_check.largest_ms, check_in.largest_ms);
  std::printf("  hand edits:            %d bursts over %.0f ms, %d comparisons again, largest gap %.1f ms; idle %.1f ms"
              " (goal: at most 16 ms over idle)\n",
              kEditBursts, editing_ms, recompared, editing.largest_ms, edit_idle.largest_ms);
  std::printf("  resident memory:       %.1f MB with the window open (goal < 80 MB)\n", static_cast<double>(rss_kib) / 1024.0);
  if (pressed.empty()) {
    std::printf("  press to result:       no result was shown\n");
    service.reset();
    std::_Exit(1);
  }
  const double overhead = bench::median(pressed) - bench::median(direct);
  std::printf("  press to result:       %.2f ms (fastest %.2f); direct exchange %.2f ms (fastest %.2f)\n",
              bench::median(pressed), *std::min_element(pressed.begin(), pressed.end()), bench::median(direct),
              *std::min_element(direct.begin(), direct.end()));
  std::printf("  window overhead:       %.2f ms (goal < 5 ms)\n", overhead);
  std::printf("  idle window:           largest gap %.1f ms over %.0f ms (the floor of the stalled reply)\n\n",
              idle.largest_ms, stalled_ms);
  bench::print_figure("rewrite, UI gap while the reply stalls 5 s", largest_gap, idle.largest_ms, "ms",
                      bench::goal_value_at_most(50), "floor: the same 10 ms timer with the window idle");
  bench::print_figure("session check, UI gap while the reply stalls 5 s", session_check.largest_ms, idle.largest_ms,
                      "ms", bench::goal_value_at_most(50), "floor: the same 10 ms timer with the window idle");
  bench::print_figure("check-in, UI gap while the reply stalls 5 s", check_in.largest_ms, idle.largest_ms, "ms",
                      bench::goal_value_at_most(50), "floor: the same 10 ms timer with the window idle");
  bench::print_figure("hand edit of a 2000-character result, UI gap with the comparison again", editing.largest_ms,
                      edit_idle.largest_ms, "ms", bench::goal_excess_at_most(16),
                      "floor: the same 10 ms timer with the window idle");
  bench::print_figure("rewrite, press to result", bench::median(pressed), bench::median(direct), "ms", bench::goal_excess_at_most(5),
                      "floor: the same request sent directly through web_request");
  bench::print_figure("rewrite, resident memory with the window open", static_cast<double>(rss_kib) / 1024.0,
                      bench::kNoFloor, "MB", bench::goal_value_at_most(80));
  std::fflush(stdout);
  service.reset();
  std::_Exit(0);  // no static destructors racing the HTTP library's pooled connections
}
