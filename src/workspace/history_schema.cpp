#include "workspace/history_schema.h"

#include <sqlite3.h>

namespace workspace {
namespace {

struct Step {
  int to_version;
  const char* sql;  // ends by setting user_version to to_version
};

// Append a step for every change of layout; never edit a step that has shipped.
constexpr Step kSteps[] = {
    // 0 -> 1: the entries, newest first per account, and the oldest first for trimming.
    // The texts are one zlib stream of before and after (see history_texts.h).
    {1,
     "CREATE TABLE history ("
     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
     " time_ms INTEGER NOT NULL,"
     " account BLOB NOT NULL,"
     " mode INTEGER NOT NULL,"
     " before_count INTEGER NOT NULL,"
     " after_count INTEGER NOT NULL,"
     " rate_percent INTEGER NOT NULL,"
     " before_bytes INTEGER NOT NULL,"
     " after_bytes INTEGER NOT NULL,"
     " texts BLOB NOT NULL);"
     "CREATE INDEX history_by_account_time ON history (account, time_ms);"
     "CREATE INDEX history_by_time ON history (time_ms);"
     "PRAGMA user_version = 1;"},
};

// The file's version, or -1 with `error` set when it cannot be read.
int user_version(sqlite3* db, int& error) {
  sqlite3_stmt* statement = nullptr;
  int version = -1;
  error = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
  if (error == SQLITE_OK) {
    error = sqlite3_step(statement);
    if (error == SQLITE_ROW) {
      version = sqlite3_column_int(statement, 0);
      error = SQLITE_OK;
    }
  }
  sqlite3_finalize(statement);
  return version;
}

Migration failed(int error) { return {MigrationOutcome::Failed, error}; }

}  // namespace

Migration migrate_history_schema(sqlite3* db) {
  int error = SQLITE_OK;
  const int found = user_version(db, error);
  if (found < 0) return failed(error);
  if (found > kHistorySchemaVersion) return {MigrationOutcome::NewerProgram, SQLITE_OK};
  for (const Step& step : kSteps) {
    if (found >= step.to_version) continue;
    // IMMEDIATE: another program opening the file at the same time waits, then finds the
    // version already raised when it reads it again inside its own transaction.
    error = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (error != SQLITE_OK) return failed(error);
    const int version = user_version(db, error);
    if (version >= 0 && version < step.to_version) error = sqlite3_exec(db, step.sql, nullptr, nullptr, nullptr);
    if (error == SQLITE_OK) error = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (error != SQLITE_OK) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return failed(error);
    }
  }
  return {MigrationOutcome::Current, SQLITE_OK};
}

}  // namespace workspace
