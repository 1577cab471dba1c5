// Speed of the rewrite comparison on a 2000-character article and its rewrite, beside the
// floor measured in the same run: one ICU word-break pass over the same two texts (already
// in UTF-16, the break iterator opened once). Goal: under 10 ms a comparison. Then the same
// comparison with its changes paired (before and after spans) beside the comparison alone:
// goal within 2x.
#include <benchmark/benchmark.h>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/support/figure_line.h"
#include "bench/support/median_times_reporter.h"
#include "bench/workspace/sample_articles.h"
#include "workspace/rewrite_changes.h"

namespace {

// The article and its rewrite as GBK byte strings, the input of all three benchmarks.
struct Texts {
  std::string before, after;
};

// Built once on first call and shared, so every benchmark compares the same pair; seed 7 fixes
// which sentences make up the 2000-character article.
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
  // Converted to UTF-16 before the timed loop, so the floor times break iteration alone, not
  // code-page conversion.
  const icu::UnicodeString before(text::multibyte_to_wide(texts().before, text::kCodePageGbk).c_str());
  const icu::UnicodeString after(text::multibyte_to_wide(texts().after, text::kCodePageGbk).c_str());
  for (auto _ : state) {
    long words = 0;
    // One iterator serves both texts: setText points it at each text in turn.
    for (const icu::UnicodeString* text : {&before, &after}) {
      breaker->setText(*text);
      for (int32_t at = breaker->first(); at != icu::BreakIterator::DONE; at = breaker->next()) {
        // Counts only boundaries whose rule status is not UBRK_WORD_NONE; the sum goes to
        // DoNotOptimize so the loop cannot be dropped.
        words += breaker->getRuleStatus() != UBRK_WORD_NONE;
      }
    }
    benchmark::DoNotOptimize(words);
  }
}

void BM_compare_rewrite(benchmark::State& state) {
  int rate = 0;
  for (auto _ : state) {
    const workspace::RewriteChanges changes =
        workspace::compare_rewrite(texts().before, texts().after, workspace::ChangeDetail::RateAndMarks);
    // Only the last iteration's rate is kept, reported as a counter beside the time.
    rate = changes.rate_percent;
    benchmark::DoNotOptimize(changes.changed.data());
  }
  state.counters["rate_percent"] = rate;
}

void BM_compare_rewrite_paired(benchmark::State& state) {
  std::size_t pairs = 0;
  for (auto _ : state) {
    const workspace::RewriteChanges changes =
        workspace::compare_rewrite(texts().before, texts().after, workspace::ChangeDetail::WithPairs);
    // The pair count is reported so a run whose comparison found no changes shows up as zero
    // pairs.
    pairs = changes.pairs.size();
    benchmark::DoNotOptimize(changes.pairs.data());
  }
  state.counters["pairs"] = static_cast<double>(pairs);
}

// Times are recorded in microseconds; print_summary divides by 1000 to show milliseconds against
// the goals.
BENCHMARK(BM_floor_icu_word_break)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_compare_rewrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_compare_rewrite_paired)->Unit(benchmark::kMicrosecond);

constexpr double kGoalMs = 10;
constexpr double kPairedGoalRatio = 2;

void print_summary(const bench::MedianTimesReporter& times) {
  const auto m = times.time("BM_compare_rewrite");
  const auto f = times.time("BM_floor_icu_word_break");
  // Without both the comparison and its floor nothing is printed, not even the paired line.
  if (!m || !f) return;
  std::printf("\ntexts: before %ld characters, after %ld characters\n", text::char_count(texts().before),
              text::char_count(texts().after));
  std::printf("%-34s %10s %10s %7s %8s\n", "summary (wall time)", "time (ms)", "floor (ms)", "ratio", "goal");
  // For example, a 3000 µs comparison over a 500 µs floor prints 3.000 ms, 0.500 ms, ratio 6.00,
  // and "met" since 3 ≤ 10.
  std::printf("%-34s %10.3f %10.3f %7.2f %5.0f ms %s\n", "compare_rewrite, 2000 characters", *m / 1000, *f / 1000,
              *m / *f, kGoalMs, *m / 1000 <= kGoalMs ? "met" : "MISSED");
  bench::print_figure("rewrite comparison, 2000 characters", *m / 1000, *f / 1000, "ms", bench::goal_value_at_most(kGoalMs),
                      "floor: one ICU word-break pass over both texts");
  // The paired goal compares raw times: 5000 µs paired against 3000 µs alone is a ratio of 1.67,
  // within 2x, so "met".
  if (const auto p = times.time("BM_compare_rewrite_paired")) {
    std::printf("%-34s %10.3f %10.3f %7.2f %6s %s\n", "compare_rewrite with pairs", *p / 1000, *m / 1000, *p / *m,
                "2x", *p <= kPairedGoalRatio * *m ? "met" : "MISSED");
    bench::print_figure("rewrite comparison paired and marked, 2000 characters", *p / 1000, *m / 1000, "ms",
                        bench::goal_ratio_at_most(kPairedGoalRatio), "floor: the same comparison without pairs");
  }
}

}  // namespace

// Runs the registered benchmarks on the real clock, then hands their median times to
// print_summary.
int main(int argc, char** argv) {
  return bench::run_then_summarise(argc, argv, bench::MedianTimesReporter::Clock::Real, print_summary);
}
