// The rewrite history full: 10 000 entries of 2000-character before and after texts in one
// account. Times the first page of the list, one search keystroke for a word about one entry
// in ten holds ("公园"), a search that matches nothing and the keystrokes on the way to it
// (which must go over every entry, ruling most out by their character summaries); beside
// them the floor, a plain SQLite read of the packed texts of the same 50 newest rows. Prints
// the file's size. Goals: each list under 50 ms, the file under 50 MB.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/figure_line.h"
#include "bench/support/median_times_reporter.h"
#include "bench/workspace/sample_articles.h"
#include "support/temp_folder.h"
#include "workspace/history_store.h"

namespace {

constexpr const char* kAccount = "writer01";

std::uintmax_t size_of(const std::string& path) {
  std::error_code ignored;
  std::uintmax_t total = 0;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const auto size = std::filesystem::file_size(path + suffix, ignored);
    if (!ignored) total += size;
  }
  return total;
}

// The full history file, made once for every benchmark of the run.
struct Filled {
  Filled() {
    const std::string park = text::gbk("公园");
    const auto start = std::chrono::steady_clock::now();
    {
      workspace::HistoryStore store(path);
      for (int i = 0; i < workspace::kMaxHistoryEntries; ++i) {
        workspace::HistoryEntry e;
        e.time_ms = 1'700'000'000'000LL + i * 60'000LL;
        e.account = kAccount;
        e.mode = i % 3;
        e.before = bench_text::varied_article(2000, static_cast<std::uint32_t>(i), i % 10 == 0 ? park : std::string());
        e.after = bench_text::reworded(e.before, static_cast<std::uint32_t>(i) + 77);
        e.before_count = text::char_count(e.before);
        e.after_count = text::char_count(e.after);
        e.rate_percent = 25;
        if (!store.add(e)) std::fprintf(stderr, "add %d failed\n", i);
      }
    }  // closing folds the write-ahead log into the file
    fill_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    file_bytes = size_of(path);
    const auto open_start = std::chrono::steady_clock::now();
    workspace::HistoryStore store(path);
    store.open();
    open_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - open_start).count();
  }

  testsupport::TempFolder folder{"history-bench"};
  std::string path = folder.file("history.sqlite");
  double fill_seconds = 0;
  double open_ms = 0;
  std::uintmax_t file_bytes = 0;
};

Filled& filled() {
  static Filled f;
  return f;
}

void list_run(benchmark::State& state, const std::string& search, std::size_t expected) {
  workspace::HistoryStore store(filled().path);
  if (!store.open().ok || store.list(kAccount, search, 50).size() != expected) {
    state.SkipWithError("unexpected page");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(store.list(kAccount, search, 50));
}

void BM_floor_sqlite_newest_50_rows(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(filled().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, texts FROM history WHERE account = ?1 ORDER BY time_ms DESC, id DESC LIMIT 50",
                       -1, &statement, nullptr);
    sqlite3_bind_blob(statement, 1, kAccount, static_cast<int>(std::strlen(kAccount)), SQLITE_STATIC);  // stored as a blob
    long long bytes = 0;
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(statement, 1));  // reads every page of it
      const int size = sqlite3_column_bytes(statement, 1);
      bytes += size > 0 ? blob[size - 1] : 0;
      ++rows;
    }
    if (rows != 50) state.SkipWithError("floor read the wrong rows");
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_close(db);
}

void BM_list_first_page(benchmark::State& state) { list_run(state, "", 50); }
void BM_search_keystroke_park(benchmark::State& state) { list_run(state, text::gbk("公园"), 50); }
void BM_search_matching_nothing(benchmark::State& state) { list_run(state, text::gbk("没有这个词组"), 0); }
// The keystrokes on the way to it: every character of them is in nearly every entry, and
// "没有这" is in only one, "没有这个" in none.
void BM_search_keystroke_3(benchmark::State& state) { list_run(state, text::gbk("没有这"), 1); }
void BM_search_keystroke_4(benchmark::State& state) { list_run(state, text::gbk("没有这个"), 0); }

BENCHMARK(BM_floor_sqlite_newest_50_rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_list_first_page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_search_keystroke_park)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_search_matching_nothing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_search_keystroke_3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_search_keystroke_4)->Unit(benchmark::kMillisecond);

constexpr double kGoalMs = 50;
constexpr double kGoalMb = 50;

void print_summary(const bench::MedianTimesReporter& times) {
  const Filled& f = filled();
  std::printf("\n%d entries of 2000-character texts added in %.1f s; open (with its quick check) %.1f ms\n",
              workspace::kMaxHistoryEntries, f.fill_seconds, f.open_ms);
  const double mb = static_cast<double>(f.file_bytes) / (1024.0 * 1024.0);
  std::printf("%-40s %10.1f MB %10s %6.0f MB %s\n", "file size", mb, "", kGoalMb, mb <= kGoalMb ? "met" : "MISSED");
  const auto floor = times.time("BM_floor_sqlite_newest_50_rows");
  const struct {
    const char* what;
    const char* name;
    bool has_goal;
  } rows[] = {
      {"list, first page of 50", "BM_list_first_page", true},
      {"search keystroke \"公园\", page of 50", "BM_search_keystroke_park", true},
      {"search matching nothing", "BM_search_matching_nothing", true},
      {"search keystroke \"没有这\" (one entry)", "BM_search_keystroke_3", true},
      {"search keystroke \"没有这个\" (none)", "BM_search_keystroke_4", true},
  };
  std::printf("%-40s %10s %13s %9s\n", "summary (wall time)", "time (ms)", "floor (ms)", "goal");
  for (const auto& row : rows) {
    const auto m = times.time(row.name);
    if (!m || !floor) continue;
    std::printf("%-40s %10.2f %13.2f %6.0f ms %s\n", row.what, *m, *floor, kGoalMs,
                *m <= kGoalMs ? "met" : (row.has_goal ? "MISSED" : "over"));
  }
  std::printf("\n");
  for (const auto& row : rows) {
    const auto m = times.time(row.name);
    if (!m || !floor) continue;
    bench::print_figure(std::string("history of 10 000: ") + row.what, *m, *floor, "ms",
                        row.has_goal ? bench::goal_value_at_most(kGoalMs) : bench::no_goal(),
                        "floor: plain SQLite read of the 50 newest rows");
  }
  bench::print_figure("history of 10 000: file size", mb, bench::kNoFloor, "MB", bench::goal_value_at_most(kGoalMb));
}

}  // namespace

int main(int argc, char** argv) {
  return bench::run_then_summarise(argc, argv, bench::MedianTimesReporter::Clock::Real, print_summary);
}
