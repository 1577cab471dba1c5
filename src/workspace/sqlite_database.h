// The one way the client's stores use SQLite: a connection to a file in the user's data
// folder that is private to the user, opened with the store's own set-up, and moved aside
// ("<name>.corrupt-<ms>", with its journals) when SQLite cannot use it; statements prepared
// once per connection, bound by type, stepped and read; and a transaction guard.
//
// A database is used from one thread at a time. Nothing here throws.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace workspace {

// Results that say the file is not a database, or a damaged one.
bool sqlite_means_damaged(int result);
// Results that say another connection holds the file for now.
bool sqlite_means_busy(int result);

// A prepared statement of a database, reset with its bindings cleared when the handle goes,
// so that a read never holds the file past its use.
class SqliteStatement {
 public:
  SqliteStatement(sqlite3_stmt* statement, int prepared);
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  SqliteStatement& operator=(SqliteStatement&&) = delete;

  bool ok() const { return statement_ != nullptr; }
  // The result of preparing, then of the last bind or step that failed or ran.
  int result() const { return result_; }

  // Text of the program is bytes (GBK): kept as blobs, never converted.
  bool bind(int index, std::string_view bytes);
  bool bind(int index, long long value);
  bool bind(int index, int value) { return bind(index, static_cast<long long>(value)); }
  // SQLITE_ROW, SQLITE_DONE or the error.
  int step();
  // One step that must finish the statement.
  bool run() { return step() == 101 /* SQLITE_DONE */; }

  long long column_int(int column) const;
  std::string_view column_bytes(int column) const;
  int column_type(int column) const;

 private:
  sqlite3_stmt* statement_;
  int result_;
};

struct SqliteOpen {
  bool ok = false;
  // Set when the file was unusable: where it went, a fresh file having been started instead.
  std::string moved_aside_to;
  int error = 0;  // the SQLite result of a failed open
};

class SqliteDatabase {
 public:
  // The store's own set-up on a fresh connection (pragmas, layout): an SQLite result code;
  // a result meaning damage moves the file aside, any other failure fails the open.
  using SetUp = std::function<int(SqliteDatabase&)>;

  SqliteDatabase(std::string path, int busy_timeout_ms);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // Makes the folder (private to the user), the file (private as well, or narrowed when it
  // is wider), opens it and runs `set_up`. A file SQLite cannot open, or that `set_up` finds
  // damaged, is moved aside and a fresh one started. Another call while open answers as the
  // first did.
  SqliteOpen open(const SetUp& set_up);
  bool is_open() const { return db_ != nullptr; }
  void close();

  // Renames the file and its journals to "<path>.corrupt-<ms since the epoch>[-n]" (closing
  // the connection first); the new name, or empty when the file could not be moved.
  std::string move_aside();

  // The statement for `sql`, prepared on first use and kept for the connection's life.
  SqliteStatement prepare(const std::string& sql);
  // Runs statements without results; the SQLite result.
  int exec(const char* sql);

  sqlite3* handle() const { return db_; }
  const std::string& path() const { return path_; }

 private:
  enum class Attempt { Open, Unusable, Failed };
  Attempt try_open(const SetUp& set_up, int& error);
  void narrow_files();

  std::string path_;
  int busy_timeout_ms_;
  sqlite3* db_ = nullptr;
  SqliteOpen opened_;
  std::map<std::string, sqlite3_stmt*> prepared_;
};

// BEGIN IMMEDIATE on construction (so that a busy file shows at the start, not at the
// commit); rolled back on destruction unless committed.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDatabase& db);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;

  bool began() const { return began_; }
  bool commit();
  // The result of BEGIN, or of the COMMIT that failed.
  int result() const { return result_; }

 private:
  SqliteDatabase& db_;
  bool began_ = false;
  bool done_ = false;
  int result_ = 0;
};

}  // namespace workspace
