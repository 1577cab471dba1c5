#include "workspace/history_schema.h"

#include <sqlite3.h>

#include "workspace/sqlite_database.h"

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
    // 1 -> 2: a summary of each entry's characters (history_char_filter.h) that a search
    // reads instead of unpacking the texts; history_char_filter() is the store's own SQL
    // function. An entry whose texts do not unpack gets none. A summary goes with its entry,
    // and goes stale when the texts change: the search unpacks an entry without one.
    {2,
     "CREATE TABLE history_filter (id INTEGER PRIMARY KEY, chars BLOB NOT NULL);"
     "INSERT INTO history_filter (id, chars) SELECT id, chars FROM"
     " (SELECT id, history_char_filter(texts, before_bytes, after_bytes) AS chars FROM history)"
     " WHERE chars IS NOT NULL;"
     "CREATE TRIGGER history_filter_gone AFTER DELETE ON history"
     " BEGIN DELETE FROM history_filter WHERE id = old.id; END;"
     "CREATE TRIGGER history_filter_stale AFTER UPDATE OF id, texts, before_bytes, after_bytes ON history"
     " BEGIN DELETE FROM history_filter WHERE id = old.id; END;"
     "PRAGMA user_version = 2;"},
};

// The file's version, or -1 with `error` set when it cannot be read.
int user_version(SqliteDatabase& db, int& error) {
  SqliteStatement statement = db.prepare("PRAGMA user_version");
  error = statement.step();
  if (error != SQLITE_ROW) return -1;
  error = SQLITE_OK;
  const long long version = statement.column_int(0);
  return version < 0 || version > 1'000'000 ? 1'000'000 : static_cast<int>(version);
}

Migration failed(int error) { return {MigrationOutcome::Failed, error}; }

}  // namespace

Migration migrate_history_schema(SqliteDatabase& db) {
  int error = SQLITE_OK;
  const int found = user_version(db, error);
  if (found < 0) return failed(error);
  if (found > kHistorySchemaVersion) return {MigrationOutcome::NewerProgram, SQLITE_OK};
  for (const Step& step : kSteps) {
    if (found >= step.to_version) continue;
    // IMMEDIATE: another program opening the file at the same time waits, then finds the
    // version already raised when it reads it again inside its own transaction.
    SqliteTransaction transaction(db);
    if (!transaction.began()) return failed(transaction.result());
    const int version = user_version(db, error);
    if (version >= 0 && version < step.to_version) error = db.exec(step.sql);
    if (error != SQLITE_OK) return failed(error);
    if (!transaction.commit()) return failed(transaction.result());
  }
  return {MigrationOutcome::Current, SQLITE_OK};
}

}  // namespace workspace
