#include "workspace/history_store.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string_view>
#include <utility>

#include "shell/file_names.h"
#include "shell/overridable_setting.h"
#include "workspace/history_schema.h"
#include "workspace/history_texts.h"
#include "workspace/user_data_location.h"

namespace workspace {

namespace {

constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kColumns =
    "id, time_ms, account, mode, before_count, after_count, rate_percent, before_bytes, after_bytes, texts";

// Empty: the platform's data folder.
shell::OverridableSetting<std::string>& path_override() {
  static shell::OverridableSetting<std::string> setting{std::string()};
  return setting;
}

// One prepared statement, finalized when it goes out of scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    prepared_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    result_ = prepared_;
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return prepared_ == SQLITE_OK; }
  // The result of preparing, then of the last step.
  int result() const { return result_; }
  sqlite3_stmt* get() const { return statement_; }

  bool bind(int index, std::string_view bytes) {
    return ok() && sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()),
                                     SQLITE_TRANSIENT) == SQLITE_OK;
  }
  bool bind(int index, long long value) { return ok() && sqlite3_bind_int64(statement_, index, value) == SQLITE_OK; }
  // SQLITE_ROW, SQLITE_DONE or the error.
  int step() {
    if (ok()) result_ = sqlite3_step(statement_);
    return result_;
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
  int prepared_ = SQLITE_OK;
  int result_ = SQLITE_OK;
};

std::string_view column_bytes(sqlite3_stmt* statement, int column) {
  const void* bytes = sqlite3_column_blob(statement, column);
  const int size = sqlite3_column_bytes(statement, column);
  return bytes == nullptr ? std::string_view() : std::string_view(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

std::string_view value_bytes(sqlite3_value* value) {
  const void* bytes = sqlite3_value_blob(value);
  const int size = sqlite3_value_bytes(value);
  return bytes == nullptr ? std::string_view() : std::string_view(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

// history_contains(texts, before_bytes, after_bytes, needle): whether the needle occurs in
// the before or the after text. Registered per connection with the store's own buffer.
void history_contains(sqlite3_context* context, int, sqlite3_value** args) {
  auto* buffer = static_cast<std::string*>(sqlite3_user_data(context));
  const sqlite3_int64 before_bytes = sqlite3_value_int64(args[1]);
  const sqlite3_int64 after_bytes = sqlite3_value_int64(args[2]);
  bool found = false;
  if (before_bytes >= 0 && after_bytes >= 0 &&
      unpack_texts(value_bytes(args[0]), static_cast<std::size_t>(before_bytes), static_cast<std::size_t>(after_bytes),
                   *buffer)) {
    const std::string_view both(*buffer);
    const std::string_view needle = value_bytes(args[3]);
    const auto split = static_cast<std::size_t>(before_bytes);
    // Each text on its own: a match never runs from the end of one into the other.
    found = contains_text(both.substr(0, split), needle) || contains_text(both.substr(split), needle);
  }
  sqlite3_result_int(context, found ? 1 : 0);
}

// Results that say the file is not a database, or a damaged one.
bool means_damaged(int result) {
  const int primary = result & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool path_exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(shell::native_path(path), ignored));
}

}  // namespace

std::string history_store_path() {
  std::string forced = path_override().get();
  return forced.empty() ? user_data_file("history.sqlite") : forced;
}

void override_history_store_path_for_testing(const std::string& path) { path_override().override_for_testing(path); }

HistoryStore::HistoryStore(std::string path) : path_(std::move(path)) {}

HistoryStore::~HistoryStore() { close(); }

void HistoryStore::close() {
  // _v2: a statement still being finalized on the way out of a failed check does not keep
  // the connection open; it closes once that statement is gone.
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

HistoryOpen HistoryStore::open() {
  if (db_ != nullptr) return opened_;
  if (path_.empty()) return {};
  std::error_code ignored;
  std::filesystem::create_directories(shell::native_path(path_).parent_path(), ignored);
  HistoryOpen result;
  Attempt attempt = try_open();
  if (attempt == Attempt::Unusable) {
    result.moved_aside_to = move_aside();
    if (result.moved_aside_to.empty()) return {};
    attempt = try_open();
  }
  if (attempt != Attempt::Open) {
    close();
    return result;
  }
  result.ok = true;
  opened_ = result;
  return opened_;
}

HistoryStore::Attempt HistoryStore::try_open() {
  const bool existed = path_exists(path_);
  const int opened = sqlite3_open_v2(shell::sqlite_file_name(path_).c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (opened != SQLITE_OK) {
    close();
    return (existed && (opened & 0xff) == SQLITE_CANTOPEN) || means_damaged(opened) ? Attempt::Unusable
                                                                                     : Attempt::Failed;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  auto fail = [this](int result) {
    close();
    return means_damaged(result) ? Attempt::Unusable : Attempt::Failed;
  };

  {
    Statement check(db_, "PRAGMA quick_check");
    if (check.step() != SQLITE_ROW) return fail(check.result());
    if (column_bytes(check.get(), 0) != "ok") return fail(SQLITE_CORRUPT);
  }
  // WAL: the window's reads never wait for a write. NORMAL is safe with WAL: a power cut may
  // lose the last entry, never the file.
  if (const int result = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                                      nullptr);
      result != SQLITE_OK) {
    return fail(result);
  }
  const Migration migration = migrate_history_schema(db_);
  if (migration.outcome == MigrationOutcome::NewerProgram) return fail(SQLITE_OK);
  if (migration.outcome != MigrationOutcome::Current) return fail(migration.error);
  {
    // At the current version the table must have every column: a file that says so but
    // lacks them is damaged.
    const std::string probe = std::string("SELECT ") + kColumns + " FROM history LIMIT 0";
    Statement columns(db_, probe.c_str());
    if (!columns.ok()) return fail(columns.result() == SQLITE_ERROR ? SQLITE_CORRUPT : columns.result());
  }
  const int registered = sqlite3_create_function_v2(
      db_, "history_contains", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, &unpacked_,
      history_contains, nullptr, nullptr, nullptr);
  if (registered != SQLITE_OK) return fail(registered);
  return Attempt::Open;
}

std::string HistoryStore::move_aside() {
  close();
  const std::string stem = path_ + ".corrupt-" + std::to_string(now_ms());
  std::string aside = stem;
  for (int n = 2; path_exists(aside); ++n) aside = stem + "-" + std::to_string(n);
  std::error_code failed;
  std::filesystem::rename(shell::native_path(path_), shell::native_path(aside), failed);
  if (failed) return {};
  // The file's journals go with it: left behind, SQLite would replay them into the fresh file.
  for (const char* suffix : {"-wal", "-journal", "-shm"}) {
    const std::string journal = path_ + suffix;
    if (!path_exists(journal)) continue;
    std::filesystem::rename(shell::native_path(journal), shell::native_path(aside + suffix), failed);
    if (failed) std::filesystem::remove(shell::native_path(journal), failed);
    if (path_exists(journal)) return {};
  }
  return aside;
}

bool HistoryStore::usable() { return db_ != nullptr || open().ok; }

bool HistoryStore::add(const HistoryEntry& entry) {
  if (!usable()) return false;
  const std::string packed = pack_texts(entry.before, entry.after);
  if (packed.empty()) return false;
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  bool ok = false;
  {
    Statement insert(db_,
                     "INSERT INTO history (time_ms, account, mode, before_count, after_count, rate_percent,"
                     " before_bytes, after_bytes, texts) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    ok = insert.bind(1, entry.time_ms) && insert.bind(2, entry.account) && insert.bind(3, entry.mode) &&
         insert.bind(4, entry.before_count) && insert.bind(5, entry.after_count) &&
         insert.bind(6, entry.rate_percent) && insert.bind(7, static_cast<long long>(entry.before.size())) &&
         insert.bind(8, static_cast<long long>(entry.after.size())) && insert.bind(9, packed) &&
         insert.step() == SQLITE_DONE;
  }
  if (ok) {
    Statement trim(db_,
                   "DELETE FROM history WHERE id IN"
                   " (SELECT id FROM history ORDER BY time_ms DESC, id DESC LIMIT -1 OFFSET ?1)");
    ok = trim.bind(1, kMaxHistoryEntries) && trim.step() == SQLITE_DONE;
  }
  if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return ok;
}

std::optional<HistoryEntry> HistoryStore::read_row(sqlite3_stmt* statement) {
  HistoryEntry entry;
  entry.id = sqlite3_column_int64(statement, 0);
  entry.time_ms = sqlite3_column_int64(statement, 1);
  entry.account = std::string(column_bytes(statement, 2));
  entry.mode = sqlite3_column_int(statement, 3);
  entry.before_count = static_cast<long>(sqlite3_column_int64(statement, 4));
  entry.after_count = static_cast<long>(sqlite3_column_int64(statement, 5));
  entry.rate_percent = sqlite3_column_int(statement, 6);
  const sqlite3_int64 before_bytes = sqlite3_column_int64(statement, 7);
  const sqlite3_int64 after_bytes = sqlite3_column_int64(statement, 8);
  if (before_bytes < 0 || after_bytes < 0 ||
      !unpack_texts(column_bytes(statement, 9), static_cast<std::size_t>(before_bytes),
                    static_cast<std::size_t>(after_bytes), unpacked_)) {
    return std::nullopt;
  }
  entry.before = unpacked_.substr(0, static_cast<std::size_t>(before_bytes));
  entry.after = unpacked_.substr(static_cast<std::size_t>(before_bytes));
  return entry;
}

std::vector<HistoryEntry> HistoryStore::list(const std::string& account, const std::string& search, int limit,
                                             int offset) {
  std::vector<HistoryEntry> entries;
  if (limit <= 0 || !usable()) return entries;
  // The index on (account, time_ms) gives the order; the search reads the newest entries
  // first and stops as soon as the page is full.
  static const std::string all = std::string("SELECT ") + kColumns +
                                 " FROM history WHERE account = ?1 ORDER BY time_ms DESC, id DESC LIMIT ?2 OFFSET ?3";
  static const std::string matching = std::string("SELECT ") + kColumns +
                                      " FROM history WHERE account = ?1"
                                      " AND history_contains(texts, before_bytes, after_bytes, ?4)"
                                      " ORDER BY time_ms DESC, id DESC LIMIT ?2 OFFSET ?3";
  Statement select(db_, search.empty() ? all.c_str() : matching.c_str());
  bool ok = select.bind(1, account) && select.bind(2, limit) && select.bind(3, offset < 0 ? 0 : offset);
  if (ok && !search.empty()) ok = select.bind(4, search);
  if (!ok) return entries;
  while (select.step() == SQLITE_ROW) {
    if (auto entry = read_row(select.get())) entries.push_back(std::move(*entry));
  }
  return entries;
}

std::optional<HistoryEntry> HistoryStore::get(long long id) {
  if (!usable()) return std::nullopt;
  static const std::string sql = std::string("SELECT ") + kColumns + " FROM history WHERE id = ?1";
  Statement select(db_, sql.c_str());
  if (!select.bind(1, id) || select.step() != SQLITE_ROW) return std::nullopt;
  return read_row(select.get());
}

bool HistoryStore::remove(long long id) {
  if (!usable()) return false;
  Statement remove(db_, "DELETE FROM history WHERE id = ?1");
  return remove.bind(1, id) && remove.step() == SQLITE_DONE;
}

bool HistoryStore::remove_all(const std::string& account) {
  if (!usable()) return false;
  Statement remove(db_, "DELETE FROM history WHERE account = ?1");
  return remove.bind(1, account) && remove.step() == SQLITE_DONE;
}

}  // namespace workspace
