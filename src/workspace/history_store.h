// The writer's rewrite history: every finished rewrite with its texts, kept in one SQLite
// file per machine in the user's data folder, the account being a column. The window reads
// it page by page, newest first, and searches it as the writer types.
//
// A store is used from one thread at a time (the window's single worker); it holds no state
// shared with other stores, so stores on other threads need only their own object.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "workspace/sqlite_database.h"

namespace workspace {

inline constexpr int kMaxHistoryEntries = 10000;

struct HistoryEntry {
  long long id = 0;          // set by the store
  long long time_ms = 0;     // ms since the epoch (UTC)
  std::string account;       // GBK
  int mode = 0;              // 0, 1, 2
  std::string before, after; // GBK
  long before_count = 0, after_count = 0;
  int rate_percent = 0;
};

struct HistoryOpen {
  bool ok = false;
  // Set when the file could not be opened or was damaged: where it was moved, a fresh file
  // having been started in its place.
  std::string moved_aside_to;
};

class HistoryStore {
 public:
  explicit HistoryStore(std::string path);
  ~HistoryStore();
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  // Nothing leaves a call as an exception: a failure (memory included) is a false, empty or
  // missing answer.
  //
  // Creates the folders and the file, or opens it and brings its layout up to date. A file
  // SQLite cannot open, or whose quick check fails, is renamed to "<path>.corrupt-<ms since
  // the epoch>" and a fresh one started. A file a later program wrote, or one that is busy,
  // is left as it is and the open fails. Once open, every call gives the same answer. Every
  // other call opens first when needed.
  HistoryOpen open();

  // Keeps only the newest kMaxHistoryEntries entries of the whole file.
  bool add(const HistoryEntry& entry);
  // Newest first; `search` (GBK, may be empty) matches any text in before or after;
  // only `account`'s entries. A damaged entry (a stored length or value no client writes,
  // texts that do not unpack) is skipped and counted in damaged_skipped().
  std::vector<HistoryEntry> list(const std::string& account, const std::string& search, int limit, int offset = 0);
  // The damaged entries the last list() passed over.
  int damaged_skipped() const { return scratch_.damaged; }
  std::optional<HistoryEntry> get(long long id);
  // The account's entry of `time_ms` gets a new after text (its count and rate with it), in
  // place: the article was partly rewritten again. False when there is no such entry.
  bool update_after(const std::string& account, long long time_ms, const std::string& after, int rate_percent);
  // True when the entry is gone (also when there was none).
  bool remove(long long id);
  bool remove_all(const std::string& account);

  const std::string& path() const { return path_; }

 private:
  int set_up(SqliteDatabase& db);
  bool usable();
  std::optional<HistoryEntry> read_row(const SqliteStatement& row);
  std::vector<HistoryEntry> list_rows(const std::string& account, const std::string& search, int limit, int offset);

  // Shared with the search function SQLite calls back.
  struct Scratch {
    std::string unpacked;  // reused for inflating texts
    int damaged = 0;       // counted by the last list
  };

  std::string path_;
  SqliteDatabase db_;
  Scratch scratch_;
};

// Where the history lives: "history.sqlite" in the same user data folder as the drafts.
std::string history_store_path();

// Test hook: another place for the history (empty: the normal one).
void override_history_store_path_for_testing(const std::string& path);

}  // namespace workspace
