// The history database's layout and how an older file is brought up to it. The version is
// kept in PRAGMA user_version: 0 is a file no program has set up yet.
#pragma once

namespace workspace {

class SqliteDatabase;

inline constexpr int kHistorySchemaVersion = 2;

enum class MigrationOutcome {
  Current,       // the file is at kHistorySchemaVersion now
  NewerProgram,  // a later program wrote it: left untouched
  Failed,        // reading the version or a step failed; the step was rolled back
};

struct Migration {
  MigrationOutcome outcome = MigrationOutcome::Failed;
  int error = 0;  // the SQLite result code of the failure
};

// Runs every step from the file's version up to kHistorySchemaVersion, each in its own
// transaction together with the new version number, so a cut leaves a whole version. The
// store's SQL functions must be registered on `db` first (a step calls them).
Migration migrate_history_schema(SqliteDatabase& db);

}  // namespace workspace
