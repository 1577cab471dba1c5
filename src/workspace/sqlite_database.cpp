/*
 * Wraps one SQLite connection for a store. Opening makes the folder and the file private and runs
 * the store's set-up. A file that SQLite reports damaged, or cannot open, is moved aside with its
 * journals, and one more try is made on a fresh file. Statements are prepared once per SQL text
 * and kept in a map that close finalizes; the handles given out only reset them. A transaction
 * guard begins at once and rolls back unless committed.
 */
#include "workspace/sqlite_database.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <utility>

#include "shell/file_names.h"
#include "shell/file_system.h"
#include "shell/program_log.h"

namespace workspace {

namespace {

// No value the client writes comes near this; a larger one read from a file is refused by
// SQLite itself (SQLITE_TOOBIG) instead of being copied into memory.
constexpr int kMaxValueBytes = 256 * 1024 * 1024;

// The journal and shared-memory files SQLite may keep beside the database: they are made private
// with it and moved with it.
constexpr const char* kJournalSuffixes[] = {"-wal", "-journal", "-shm"};

long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string folder_of(const std::string& path) { return shell::name_of(shell::native_path(path).parent_path()); }

}  // namespace

bool sqlite_means_damaged(int result) {
  // Extended result codes keep the primary code in their low byte, so every extended variant of
  // CORRUPT counts as damage too.
  const int primary = result & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool sqlite_means_busy(int result) {
  const int primary = result & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

SqliteStatement::SqliteStatement(sqlite3_stmt* statement, int prepared) : statement_(statement), result_(prepared) {}

// The moved-from handle is left with a null statement, so its destructor does not reset the
// statement the new handle now uses.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)), result_(other.result_) {}

// The statement stays in the database's cache for reuse; only its state is reset here, and
// finalizing happens at close.
SqliteStatement::~SqliteStatement() {
  if (statement_ == nullptr) return;
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

bool SqliteStatement::bind(int index, std::string_view bytes) {
  // On a null statement result_ keeps the error from preparing, so result() still reports why
  // nothing could be bound.
  if (!ok()) return false;
  // A zero-length blob still binds as a blob (not NULL) with a non-null pointer.
  result_ = sqlite3_bind_blob64(statement_, index, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  return result_ == SQLITE_OK;
}

bool SqliteStatement::bind(int index, long long value) {
  if (!ok()) return false;
  result_ = sqlite3_bind_int64(statement_, index, value);
  return result_ == SQLITE_OK;
}

int SqliteStatement::step() {
  // A step's SQLITE_ROW or SQLITE_DONE is stored as the result as well, not only errors.
  if (ok()) result_ = sqlite3_step(statement_);
  return result_;
}

long long SqliteStatement::column_int(int column) const { return sqlite3_column_int64(statement_, column); }

std::string_view SqliteStatement::column_bytes(int column) const {
  const void* bytes = sqlite3_column_blob(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  // A NULL column and an empty blob both come back as an empty view; the view points into SQLite's
  // memory and is valid only until the statement's next step or reset.
  if (bytes == nullptr || size <= 0) return {};
  return {static_cast<const char*>(bytes), static_cast<std::size_t>(size)};
}

int SqliteStatement::column_type(int column) const { return sqlite3_column_type(statement_, column); }

SqliteDatabase::SqliteDatabase(std::string path, int busy_timeout_ms)
    : path_(std::move(path)), busy_timeout_ms_(busy_timeout_ms) {}

SqliteDatabase::~SqliteDatabase() { close(); }

void SqliteDatabase::close() {
  for (auto& [sql, statement] : prepared_) sqlite3_finalize(statement);
  prepared_.clear();
  // _v2: a statement still held somewhere does not keep the connection open past it.
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

SqliteOpen SqliteDatabase::open(const SetUp& set_up) {
  // A second call returns the stored outcome of the first without running set_up again.
  if (db_ != nullptr) return opened_;
  SqliteOpen result;
  // An empty path opens nothing and returns ok false with error 0.
  if (path_.empty()) return result;
  const std::string folder = folder_of(path_);
  shell::files::make_folders(folder);
  shell::files::make_private(folder);
  Attempt attempt = try_open(set_up, result.error);
  // Only an unusable file is moved aside; a plain failure, such as a busy file, leaves the file in
  // place.
  if (attempt == Attempt::Unusable) {
    const int damage = result.error;
    result.moved_aside_to = move_aside();
    if (result.moved_aside_to.empty()) {
      shell::log_warning("store", path_ + " cannot be used (SQLite " + std::to_string(damage) + ") nor moved aside");
      return result;
    }
    shell::log_warning("store", path_ + " cannot be used (SQLite " + std::to_string(damage) + "); moved aside as " +
                                    result.moved_aside_to + ", a fresh one started");
    // The second try runs on a fresh file; if it fails in any way, nothing more is moved and the
    // open fails below.
    attempt = try_open(set_up, result.error);
  }
  if (attempt != Attempt::Open) {
    shell::log_warning("store", path_ + " cannot be opened (SQLite " + std::to_string(result.error) + ")");
    close();
    return result;
  }
  // opened_ is stored only on success; a failed open leaves db_ null, so a later call tries again.
  result.ok = true;
  result.error = SQLITE_OK;
  opened_ = result;
  return opened_;
}

SqliteDatabase::Attempt SqliteDatabase::try_open(const SetUp& set_up, int& error) {
  // existed decides two things: a new file is created private first, and only an existing file
  // that cannot be opened counts as unusable.
  const bool existed = shell::files::exists(path_);
  // Made private before SQLite opens it: its journals take the file's permissions.
  if (!existed) shell::files::create_private_file(path_);
  error = sqlite3_open_v2(shell::sqlite_file_name(path_).c_str(), &db_,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (error != SQLITE_OK) {
    close();
    // A folder or a link where the file should be cannot be opened at all: unusable too.
    return (existed && (error & 0xff) == SQLITE_CANTOPEN) || sqlite_means_damaged(error) ? Attempt::Unusable
                                                                                          : Attempt::Failed;
  }
  narrow_files();
  sqlite3_busy_timeout(db_, busy_timeout_ms_);
  // The cap on string and blob size is set before set_up, so it holds for every statement on this
  // connection.
  sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
  error = set_up(*this);
  if (error == SQLITE_OK) return Attempt::Open;
  close();
  return sqlite_means_damaged(error) ? Attempt::Unusable : Attempt::Failed;
}

void SqliteDatabase::narrow_files() {
  shell::files::make_private(path_);
  for (const char* suffix : kJournalSuffixes) shell::files::make_private(path_ + suffix);
}

std::string SqliteDatabase::move_aside() {
  close();
  // Example: path "a.db" at 5000 ms gives "a.db.corrupt-5000", then "a.db.corrupt-5000-2", "-3"
  // and so on while those names exist.
  const std::string stem = path_ + ".corrupt-" + std::to_string(now_ms());
  std::string aside = stem;
  for (int n = 2; shell::files::exists(aside); ++n) aside = stem + "-" + std::to_string(n);
  std::error_code failed;
  std::filesystem::rename(shell::native_path(path_), shell::native_path(aside), failed);
  // When the file itself cannot be renamed, nothing else is moved, and the empty name makes open
  // give up.
  if (failed) return {};
  // The file's journals go with it: left behind, SQLite would replay them into the fresh file.
  for (const char* suffix : kJournalSuffixes) {
    const std::string journal = path_ + suffix;
    if (!shell::files::exists(journal)) continue;
    std::filesystem::rename(shell::native_path(journal), shell::native_path(aside + suffix), failed);
    // A journal that cannot be renamed is deleted instead; if it is still there, an empty name is
    // returned although the database file was already renamed.
    if (failed) std::filesystem::remove_all(shell::native_path(journal), failed);
    if (shell::files::exists(journal)) return {};
  }
  return aside;
}

SqliteStatement SqliteDatabase::prepare(const std::string& sql) {
  if (db_ == nullptr) return {nullptr, SQLITE_MISUSE};
  // The cache is keyed by the exact SQL text, so texts that differ only in spacing are prepared
  // separately.
  if (const auto found = prepared_.find(sql); found != prepared_.end()) return {found->second, SQLITE_OK};
  sqlite3_stmt* statement = nullptr;
  const int result = sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  if (result != SQLITE_OK) {
    sqlite3_finalize(statement);
    return {nullptr, result};
  }
  prepared_.emplace(sql, statement);
  return {statement, SQLITE_OK};
}

int SqliteDatabase::exec(const char* sql) {
  if (db_ == nullptr) return SQLITE_MISUSE;
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : db_(db) {
  // IMMEDIATE takes the write lock at once; a busy file fails here, with result_ set and began()
  // false.
  result_ = db_.exec("BEGIN IMMEDIATE");
  began_ = result_ == SQLITE_OK;
}

SqliteTransaction::~SqliteTransaction() {
  // A failed COMMIT leaves done_ false, so the destructor then rolls back.
  if (began_ && !done_) db_.exec("ROLLBACK");
}

bool SqliteTransaction::commit() {
  // A second commit, or one after a failed BEGIN, returns false without touching the database.
  if (!began_ || done_) return false;
  result_ = db_.exec("COMMIT");
  done_ = result_ == SQLITE_OK;
  return done_;
}

}  // namespace workspace
