// Figures for the two routines that run on every request and at every forced end:
// one cookie merge of a typical sign-in string, a merge into a shared string while other
// threads merge too, and one walk of the process list by file name.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/figure_line.h"
#include "bench/support/median_times_reporter.h"
#include "shell/program_end.h"
#include "shell/shared_cookie_string.h"
#include "web/cookie_merge.h"

namespace {

// About what the service's sign-in leaves: a session, a login token and a few preferences.
const std::string kSignedInCookies =
    "PHPSESSID=3f9a0c1e7d2b4a6f8e1c3b5d7f9a0c1e; wordpress_logged_in_1a2b=writer%7C1767225600%7Cabc; "
    "wp-settings-1=mfold%3Do; wp-settings-time-1=1767225600; um_user=writer; theme=light; lang=zh-cn";
const std::string kReplyCookies = "PHPSESSID=9b8a7c6d5e4f3a2b1c0d9e8f7a6b5c4d; um_user=writer; theme=deleted";

void MergeOneReply(benchmark::State& state) {
  for (auto _ : state) {
    std::string cookies = kSignedInCookies;
    std::string reply = kReplyCookies;
    benchmark::DoNotOptimize(web::merge_cookie_strings(cookies, reply));
  }
}
BENCHMARK(MergeOneReply);

void MergeIntoSharedStringFromSeveralThreads(benchmark::State& state) {
  static shell::SharedCookieString shared(kSignedInCookies);
  for (auto _ : state) {
    std::string reply = kReplyCookies;
    benchmark::DoNotOptimize(web::merge_reply_cookies(shared, reply));
  }
}
BENCHMARK(MergeIntoSharedStringFromSeveralThreads)->Threads(1)->Threads(2)->Threads(8);

// A name that no process has: the walk reads every process's executable name.
void WalkProcessListWithoutMatch(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(shell::terminate_process_by_name("no-process-has-this-name", true, false));
  }
}
BENCHMARK(WalkProcessListWithoutMatch)->Unit(benchmark::kMicrosecond);

}  // namespace

// Figures without a floor or a goal: they are shown for reference only.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::MedianTimesReporter reporter(bench::MedianTimesReporter::Clock::Real);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const struct {
    const char* what;
    const char* name;
    const char* unit;
  } rows[] = {
      {"cookie merge, one reply", "MergeOneReply", "ns"},
      {"cookie merge into a shared string, 8 threads", "MergeIntoSharedStringFromSeveralThreads/threads:8", "ns"},
      {"process list walk, no match", "WalkProcessListWithoutMatch", "us"},
  };
  for (const auto& row : rows) {
    if (const auto time = reporter.time(row.name)) bench::print_figure(row.what, *time, bench::kNoFloor, row.unit, bench::no_goal());
  }
  benchmark::Shutdown();
  return 0;
}
