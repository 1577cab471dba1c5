// The local stores under the conditions that used to hurt them, measured in child processes:
//   - listing a history with one entry whose stored text length reads 4e18 (and one of 3 GB):
//     exit code, time and peak memory, beside the same history undamaged;
//   - a 3 s lock held by another connection while the writer types 8 saves: saves lost, and
//     the longest the saving thread (the UI thread in the window) was held by one save;
//   - two processes saving their own account's draft 800 times in a loop, 3 rounds: saves lost.
// A save is lost when neither its text nor a newer one of the same account reached the file.
// The same source builds against a tree whose window saved on its own thread (draft_saver.h)
// or one whose window saved directly, so the figures before and after come from one program.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/figure_line.h"
#include "workspace/draft_store.h"
#include "workspace/history_store.h"
#if __has_include("workspace/draft_saver.h")
#include "workspace/draft_saver.h"
#define SAVES_ON_THEIR_OWN_THREAD 1
#endif

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string self_path() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

struct ChildRun {
  int exit_code = -1;  // 128 + signal when it ended by a signal
  double wall_ms = 0;
  double peak_mb = 0;
  std::string output;
};

// Runs this program again with `args`, gathering its output, time and peak memory.
ChildRun run_child(const std::vector<std::string>& args) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) std::abort();
  const Clock::time_point start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipe_ends[1], 1);
    ::close(pipe_ends[0]);
    std::vector<std::string> all{self_path()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipe_ends[1]);
  ChildRun run;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_ends[0]);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  run.wall_ms = ms_since(start);
  run.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

long long value_after(const std::string& output, const std::string& key) {
  const std::size_t at = output.find(key + " ");
  return at == std::string::npos ? -1000 : std::atoll(output.c_str() + at + key.size() + 1);
}

// ---- the damaged history entry ----

void make_history(const std::string& file, const char* damage) {
  std::filesystem::remove(file);
  {
    workspace::HistoryStore store(file);
    for (long long t = 1; t <= 50; ++t) {
      workspace::HistoryEntry entry;
      entry.time_ms = t;
      entry.account = "writer";
      entry.before = "an article about the park, number " + std::to_string(t);
      entry.after = "a rewritten article about the park, number " + std::to_string(t);
      entry.before_count = static_cast<long>(entry.before.size());
      entry.after_count = static_cast<long>(entry.after.size());
      store.add(entry);
    }
  }
  if (damage == nullptr) return;
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  const std::string sql = std::string("UPDATE history SET ") + damage + " WHERE time_ms = 25";
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

int list_history(const std::string& file) {
  workspace::HistoryStore store(file);
  const std::size_t listed = store.list("writer", "", 60).size();
  const std::size_t searched = store.list("writer", "park", 60).size();
  std::printf("LISTED %zu\nSEARCHED %zu\n", listed, searched);
  return 0;
}

void measure_damaged_entry(const std::string& folder) {
  const std::string file = folder + "/history.sqlite";
  make_history(file, nullptr);
  const ChildRun floor = run_child({"--list", file});
  const struct {
    const char* name;
    const char* damage;
  } cases[] = {
      {"4e18", "before_bytes = 4000000000000000000"},
      {"3 GB", "before_bytes = 3000000000"},
  };
  for (const auto& c : cases) {
    make_history(file, c.damage);
    const ChildRun run = run_child({"--list", file});
    const std::string what = std::string("history listed with one entry of length ") + c.name;
    bench::print_figure(what + ": exit code", run.exit_code, floor.exit_code, "", bench::goal_excess_at_most(0));
    bench::print_figure(what + ": time", run.wall_ms, floor.wall_ms, "ms", bench::goal_excess_at_most(100));
    bench::print_figure(what + ": peak memory", run.peak_mb, floor.peak_mb, "MB", bench::goal_excess_at_most(16));
    bench::print_figure(what + ": entries listed", static_cast<double>(value_after(run.output, "LISTED")),
                        static_cast<double>(value_after(floor.output, "LISTED")) - 1, "", bench::goal_excess_at_most(0),
                        "floor: all but the damaged one");
  }
}

// ---- saving drafts: the window's way, timed on the calling thread ----

// Saves `texts` one after another as the window does, `pause_ms` apart; reports the index of
// the newest text that reached the file and the longest one save held the calling thread.
struct SaveRun {
  int newest_written = -1;
  double longest_call_ms = 0;
};

SaveRun save_as_the_window_does(const std::string& file, const std::string& account, int count, int pause_ms,
                                bool wait_each) {
  SaveRun run;
  const auto text_of = [&account](int i) { return account + "-" + std::to_string(i); };
#ifdef SAVES_ON_THEIR_OWN_THREAD
  std::mutex lock;
  std::string newest;
  {
    workspace::DraftSaver saver(file, [&](const workspace::DraftEvent& event) {
      if (event.kind != workspace::DraftEvent::Kind::Saved || !event.article) return;
      std::lock_guard<std::mutex> hold(lock);
      newest = *event.article;
    });
    for (int i = 0; i < count; ++i) {
      const Clock::time_point start = Clock::now();
      saver.save_article(account, text_of(i));
      run.longest_call_ms = std::max(run.longest_call_ms, ms_since(start));
      if (wait_each) saver.wait_until_saved(60000);
      std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    }
    saver.wait_until_saved(20000);
  }
  std::lock_guard<std::mutex> hold(lock);
  for (int i = 0; i < count; ++i) {
    if (newest == text_of(i)) run.newest_written = i;
  }
#else
  (void)wait_each;
  workspace::DraftStore store(file);
  for (int i = 0; i < count; ++i) {
    const Clock::time_point start = Clock::now();
    if (store.save_article(account, text_of(i))) run.newest_written = i;
    run.longest_call_ms = std::max(run.longest_call_ms, ms_since(start));
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
  }
#endif
  return run;
}

void measure_lock(const std::string& folder) {
  const std::string file = folder + "/drafts-lock.sqlite";
  { workspace::DraftStore(file).save_article("writer", "before the lock"); }
  sqlite3* other = nullptr;
  sqlite3_open(file.c_str(), &other);
  sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
  std::thread holder([other] {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  });
  // One save every 375 ms: the 8 saves of 3 s of typing.
  const SaveRun run = save_as_the_window_does(file, "writer", 8, 375, false);
  holder.join();
  bench::print_figure("drafts, 8 saves under another process's 3 s lock: saves lost", 7 - run.newest_written,
                      bench::kNoFloor, "saves", bench::goal_value_at_most(0));
  bench::print_figure("drafts, longest hold of the saving (UI) thread by one save", run.longest_call_ms,
                      bench::kNoFloor, "ms", bench::goal_value_at_most(16));
}

void measure_two_processes(const std::string& folder) {
  constexpr int kSaves = 800;
  int worst = 0;
  for (int round = 1; round <= 3; ++round) {
    const std::string file = folder + "/drafts-two-" + std::to_string(round) + ".sqlite";
    // Both start at once: each child saves its own account.
    std::vector<std::thread> runs;
    ChildRun first, second;
    runs.emplace_back([&] { first = run_child({"--save-loop", file, "alice", std::to_string(kSaves)}); });
    runs.emplace_back([&] { second = run_child({"--save-loop", file, "bob", std::to_string(kSaves)}); });
    for (std::thread& run : runs) run.join();
    const long long lost = (kSaves - 1 - value_after(first.output, "NEWEST")) +
                           (kSaves - 1 - value_after(second.output, "NEWEST"));
    std::printf("round %d: saves lost %lld of %d (alice %s, bob %s)\n", round, lost, 2 * kSaves,
                first.output.c_str(), second.output.c_str());
    worst = std::max(worst, static_cast<int>(lost));
  }
  bench::print_figure("drafts, two processes saving 800 times each, worst of 3 rounds: saves lost", worst,
                      bench::kNoFloor, "saves", bench::goal_value_at_most(0));
}

int save_loop(const std::string& file, const std::string& account, int count) {
  const SaveRun run = save_as_the_window_does(file, account, count, 0, true);
  std::printf("NEWEST %d LONGEST %.1f\n", run.newest_written, run.longest_call_ms);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--list") return list_history(args[1]);
  if (args.size() == 4 && args[0] == "--save-loop") return save_loop(args[1], args[2], std::atoi(args[3].c_str()));
  char pattern[] = "/tmp/stores-under-stress-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const std::string folder = pattern;
  const bool all = args.empty();
  const auto wanted = [&](const char* name) { return all || std::find(args.begin(), args.end(), name) != args.end(); };
  if (wanted("damaged")) measure_damaged_entry(folder);
  if (wanted("lock")) measure_lock(folder);
  if (wanted("two")) measure_two_processes(folder);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
