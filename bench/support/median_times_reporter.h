// Console output as usual, and each benchmark's time per iteration kept for the figures:
// the median of the repetitions when the run has them (--benchmark_repetitions), else the
// one run. On a shared machine the median is the steadier figure.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

class MedianTimesReporter : public benchmark::ConsoleReporter {
 public:
  enum class Clock { Cpu, Real };
  // Colours only on a terminal: the figure lines that follow must start a line cleanly.
  explicit MedianTimesReporter(Clock clock)
      : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), clock_(clock) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const double time = clock_ == Clock::Cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[name] = time;
      } else if (run.run_type == Run::RT_Iteration) {
        singles_[name] = time;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // In the unit the benchmark reports in; nothing when it did not run or failed.
  std::optional<double> time(const std::string& name) const {
    if (const auto m = medians_.find(name); m != medians_.end()) return m->second;
    if (const auto s = singles_.find(name); s != singles_.end()) return s->second;
    return std::nullopt;
  }

 private:
  Clock clock_;
  std::map<std::string, double> medians_;
  std::map<std::string, double> singles_;
};

// A benchmark program's main: runs the benchmarks the command line selects, then prints
// their figures through `summary`.
inline int run_then_summarise(int argc, char** argv, MedianTimesReporter::Clock clock,
                              const std::function<void(const MedianTimesReporter&)>& summary) {
  benchmark::Initialize(&argc, argv);
  MedianTimesReporter reporter(clock);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  summary(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
