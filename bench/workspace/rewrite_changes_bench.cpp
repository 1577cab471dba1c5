// Speed of the rewrite comparison on a 2000-character article and its rewrite, beside the
// floor measured in the same run: one ICU word-break pass over the same two texts (already
// in UTF-16, the break iterator opened once). Goal: under 10 ms a comparison.
#include <benchmark/benchmark.h>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/workspace/sample_articles.h"
#include "workspace/rewrite_changes.h"

namespace {

struct Texts {
  std::string before, after;
};

const Texts& texts() {
  static const Texts t = [] {
    const auto parts = bench_text::article_sentences(2000, 7);
    return Texts{bench_text::joined(parts), bench_text::rewritten(parts)};
  }();
  return t;
}

void BM_floor_icu_word_break(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaker(icu::BreakIterator::createWordInstance(icu::Locale("zh"), status));
  if (U_FAILURE(status)) {
    state.SkipWithError("no word break iterator");
    return;
  }
  const icu::UnicodeString before(web::multibyte_to_wide(texts().before, web::kCodePageGbk).c_str());
  const icu::UnicodeString after(web::multibyte_to_wide(texts().after, web::kCodePageGbk).c_str());
  for (auto _ : state) {
    long words = 0;
    for (const icu::UnicodeString* text : {&before, &after}) {
      breaker->setText(*text);
      for (int32_t at = breaker->first(); at != icu::BreakIterator::DONE; at = breaker->next()) {
        words += breaker->getRuleStatus() != UBRK_WORD_NONE;
      }
    }
    benchmark::DoNotOptimize(words);
  }
}

void BM_compare_rewrite(benchmark::State& state) {
  int rate = 0;
  for (auto _ : state) {
    const workspace::RewriteChanges changes = workspace::compare_rewrite(texts().before, texts().after);
    rate = changes.rate_percent;
    benchmark::DoNotOptimize(changes.changed.data());
  }
  state.counters["rate_percent"] = rate;
}

BENCHMARK(BM_floor_icu_word_break)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_compare_rewrite)->Unit(benchmark::kMicrosecond);

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        times_us_[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintSummary() const {
    const auto m = times_us_.find("BM_compare_rewrite");
    const auto f = times_us_.find("BM_floor_icu_word_break");
    if (m == times_us_.end() || f == times_us_.end()) return;
    std::printf("\ntexts: before %ld characters, after %ld characters\n", web::char_count(texts().before),
                web::char_count(texts().after));
    std::printf("%-34s %10s %10s %7s %8s\n", "summary (wall time)", "time (ms)", "floor (ms)", "ratio", "goal");
    std::printf("%-34s %10.3f %10.3f %7.2f %5.0f ms %s\n", "compare_rewrite, 2000 characters", m->second / 1000,
                f->second / 1000, m->second / f->second, kGoalMs, m->second / 1000 <= kGoalMs ? "met" : "MISSED");
  }

 private:
  static constexpr double kGoalMs = 10;
  std::map<std::string, double> times_us_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}
