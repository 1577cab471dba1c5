/*
 * Stores the batch queue in SQLite, in two tables. batch_files holds one row per queued file, and
 * batch_parts one row per text part, with its result and send count. set_up checks the file and
 * creates or verifies the schema when the database opens. Every public method first calls open, so
 * any call may be the one that opens. The per-file figures shown to the user (parts done,
 * requests, characters and points left) are computed in SQL by kFileColumns and read back by
 * read_file_row. Those column positions must stay in step.
 */
#include "workspace/batch/batch_queue.h"

#include <sqlite3.h>

#include <exception>

#include "shell/code_pages.h"
#include "shell/overridable_setting.h"
#include "workspace/user_data_location.h"

namespace workspace::batch {
namespace {

shell::OverridableSetting<std::string>& path_override() {
  // An empty override means the default location under the user data folder.
  static shell::OverridableSetting<std::string> setting{std::string()};
  return setting;
}

// Returns an SQLite result code: SQLITE_OK when the file is usable, SQLITE_CORRUPT when the check
// or the column probe fails, or the failing call's own code.
int set_up(SqliteDatabase& db) {
  {
    // quick_check answers with a single "ok" row on a sound file; any other first row counts as
    // corruption.
    SqliteStatement check = db.prepare("PRAGMA quick_check");
    if (check.step() != SQLITE_ROW) return check.result();
    if (check.column_bytes(0) != "ok") return SQLITE_CORRUPT;
  }
  // FULL: a stored result is on disk before the next paid request goes out.
  if (const int result = db.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
      result != SQLITE_OK) {
    return result;
  }
  // IF NOT EXISTS makes this a no-op on an existing file, so a table from another layout survives
  // it and is caught by the probe below.
  const int created = db.exec(
      "CREATE TABLE IF NOT EXISTS batch_files (id INTEGER PRIMARY KEY, account BLOB NOT NULL, source BLOB NOT NULL,"
      " output_folder BLOB NOT NULL DEFAULT x'', output BLOB NOT NULL DEFAULT x'', encoding INTEGER NOT NULL,"
      " line_breaks INTEGER NOT NULL, mode INTEGER NOT NULL DEFAULT 0, chars INTEGER NOT NULL DEFAULT 0,"
      " part_count INTEGER NOT NULL DEFAULT 0, state INTEGER NOT NULL DEFAULT 0,"
      " message BLOB NOT NULL DEFAULT x'', rate INTEGER NOT NULL DEFAULT 0, history_ms INTEGER NOT NULL DEFAULT 0);"
      "CREATE INDEX IF NOT EXISTS batch_files_account ON batch_files (account, id);"
      "CREATE TABLE IF NOT EXISTS batch_parts (file_id INTEGER NOT NULL REFERENCES batch_files (id) ON DELETE CASCADE,"
      " part INTEGER NOT NULL, text BLOB NOT NULL, chars INTEGER NOT NULL DEFAULT 0, result BLOB,"
      " sends INTEGER NOT NULL DEFAULT 0,"
      " PRIMARY KEY (file_id, part));");
  if (created != SQLITE_OK) return created;
  // Tables of these names without our columns are not ours: damaged, and moved aside.
  if (SqliteStatement probe = db.prepare(
          "SELECT f.id, f.state, f.output, f.history_ms, p.result, p.sends, p.chars FROM batch_files f, batch_parts p LIMIT 0");
      !probe.ok()) {
    // Preparing against a missing column fails with SQLITE_ERROR, which is reported as corruption.
    // Other failures keep their own code.
    return probe.result() == SQLITE_ERROR ? SQLITE_CORRUPT : probe.result();
  }
  return SQLITE_OK;
}

// The columns after history_ms are read by position 14 to 17 in read_file_row, and are counted
// only over parts without a result, apart from the first. Points per part are max(1, ceil(chars /
// 100)) in integer arithmetic: 250 characters give (349) / 100 = 3, and 0 characters still give 1.
// total() yields 0 when a file has no matching parts.
constexpr const char* kFileColumns =
    "id, account, source, output_folder, output, encoding, line_breaks, mode, chars, part_count, state, message, rate,"
    " history_ms,"
    " (SELECT count(*) FROM batch_parts p WHERE p.file_id = batch_files.id AND p.result IS NOT NULL),"
    " (SELECT count(*) FROM batch_parts p WHERE p.file_id = batch_files.id AND p.result IS NULL),"
    " (SELECT total(p.chars) FROM batch_parts p WHERE p.file_id = batch_files.id AND p.result IS NULL),"
    " (SELECT total(max(1, (p.chars + 99) / 100)) FROM batch_parts p"
    "   WHERE p.file_id = batch_files.id AND p.result IS NULL)";

// A stored number outside 0..last, from a damaged or foreign row, becomes the fallback instead of
// an invalid enum value.
template <typename Enum>
Enum enum_from(long long value, Enum last, Enum fallback) {
  return value >= 0 && value <= static_cast<long long>(last) ? static_cast<Enum>(value) : fallback;
}

QueuedFile read_file_row(const SqliteStatement& row) {
  QueuedFile file;
  file.id = row.column_int(0);
  file.account = std::string(row.column_bytes(1));
  file.source = std::string(row.column_bytes(2));
  file.output_folder = std::string(row.column_bytes(3));
  file.output = std::string(row.column_bytes(4));
  file.format.encoding = enum_from(row.column_int(5), TextEncoding::Gb18030, TextEncoding::Utf8);
  file.format.line_breaks = enum_from(row.column_int(6), LineBreaks::Cr, LineBreaks::CrLf);
  file.mode = static_cast<int>(row.column_int(7));
  file.chars = static_cast<long>(row.column_int(8));
  file.part_count = static_cast<int>(row.column_int(9));
  // An unknown state reads as Failed.
  file.state = enum_from(row.column_int(10), FileState::Skipped, FileState::Failed);
  file.message = std::string(row.column_bytes(11));
  file.rate_percent = static_cast<int>(row.column_int(12));
  file.history_time_ms = row.column_int(13);
  file.parts_done = static_cast<int>(row.column_int(14));
  file.requests_left = static_cast<long>(row.column_int(15));
  file.chars_left = static_cast<long>(row.column_int(16));
  file.points_left = static_cast<long>(row.column_int(17));
  return file;
}

}  // namespace

std::string batch_queue_path() {
  std::string forced = path_override().get();
  return forced.empty() ? user_data_file("batch.sqlite") : forced;
}

// The override is held in a static setting, so it applies to every batch_queue_path call that
// follows.
void override_batch_queue_path_for_testing(const std::string& path) { path_override().override_for_testing(path); }

BatchQueue::BatchQueue(std::string path) : db_(std::move(path), 5000) {}

bool BatchQueue::open() {
  try {
    // Any exception from opening closes the database and reports failure, so callers only ever see
    // false.
    return db_.open(set_up).ok;
  } catch (const std::exception&) {
    db_.close();
    return false;
  }
}

// A single file goes through add_all, so it gets the same transaction; an empty id list becomes 0.
long long BatchQueue::add(const QueuedFile& file, const std::vector<std::string>& parts) {
  const std::vector<long long> ids = add_all({{file, parts}});
  return ids.empty() ? 0 : ids.front();
}

std::vector<long long> BatchQueue::add_all(
    const std::vector<std::pair<QueuedFile, std::vector<std::string>>>& files) {
  // Every row is written in one transaction. Any bind or insert failure returns before commit, so
  // the new ids are only returned after the commit succeeds.
  if (!open()) return {};
  SqliteTransaction transaction(db_);
  if (!transaction.began()) return {};
  std::vector<long long> ids;
  for (const auto& [file, parts] : files) {
    SqliteStatement insert = db_.prepare(
        "INSERT INTO batch_files (account, source, output_folder, encoding, line_breaks, mode, chars, part_count,"
        " state, message) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    const bool bound = insert.bind(1, file.account) && insert.bind(2, file.source) &&
                       insert.bind(3, file.output_folder) && insert.bind(4, static_cast<int>(file.format.encoding)) &&
                       insert.bind(5, static_cast<int>(file.format.line_breaks)) && insert.bind(6, file.mode) &&
                       insert.bind(7, static_cast<long long>(file.chars)) &&
                       insert.bind(8, static_cast<int>(parts.size())) &&
                       insert.bind(9, static_cast<int>(file.state)) && insert.bind(10, file.message);
    if (!bound || !insert.run()) return {};
    // The new file's id is read right after its insert, before any part row changes the last row
    // id.
    const long long id = sqlite3_last_insert_rowid(db_.handle());
    for (std::size_t i = 0; i < parts.size(); ++i) {
      // Each handle resets the prepared statement when it goes.
      SqliteStatement row =
          db_.prepare("INSERT INTO batch_parts (file_id, part, text, chars) VALUES (?1, ?2, ?3, ?4)");
      // Parts are numbered from 0 in the order given, and each stores its own character count,
      // which feeds the figures in kFileColumns.
      if (!row.bind(1, id) || !row.bind(2, static_cast<int>(i)) || !row.bind(3, parts[i]) ||
          !row.bind(4, static_cast<long long>(text::char_count(parts[i]))) || !row.run())
        return {};
    }
    ids.push_back(id);
  }
  if (!transaction.commit()) return {};
  return ids;
}

std::vector<QueuedFile> BatchQueue::files(const std::string& account) {
  std::vector<QueuedFile> found;
  if (!open()) return found;
  SqliteStatement select =
      db_.prepare(std::string("SELECT ") + kFileColumns + " FROM batch_files WHERE account = ?1 ORDER BY id");
  if (!select.bind(1, account)) return found;
  while (select.step() == SQLITE_ROW) found.push_back(read_file_row(select));
  return found;
}

std::optional<QueuedFile> BatchQueue::file(long long id) {
  if (!open()) return std::nullopt;
  SqliteStatement select = db_.prepare(std::string("SELECT ") + kFileColumns + " FROM batch_files WHERE id = ?1");
  // An unknown id gives nullopt, like a failed open.
  if (!select.bind(1, id) || select.step() != SQLITE_ROW) return std::nullopt;
  return read_file_row(select);
}

std::vector<QueuedPart> BatchQueue::parts(long long file_id) {
  std::vector<QueuedPart> found;
  if (!open()) return found;
  SqliteStatement select =
      db_.prepare("SELECT text, result, sends FROM batch_parts WHERE file_id = ?1 ORDER BY part");
  if (!select.bind(1, file_id)) return found;
  while (select.step() == SQLITE_ROW) {
    QueuedPart part;
    part.text = std::string(select.column_bytes(0));
    // A NULL result means the part still needs a request; an empty stored result is still a
    // result.
    if (select.column_type(1) != SQLITE_NULL) part.result = std::string(select.column_bytes(1));
    part.sends = static_cast<int>(select.column_int(2));
    found.push_back(std::move(part));
  }
  return found;
}

int BatchQueue::unfinished_count(const std::string& account) {
  if (!open()) return 0;
  // States 0 and 1 are Waiting and Working.
  SqliteStatement count = db_.prepare("SELECT count(*) FROM batch_files WHERE account = ?1 AND state IN (0, 1)");
  if (!count.bind(1, account) || count.step() != SQLITE_ROW) return 0;
  return static_cast<int>(count.column_int(0));
}

bool BatchQueue::start_file(long long file_id, const std::string& output, int mode) {
  if (!open()) return false;
  // State 1 is Working. The changes check makes an unknown id return false.
  SqliteStatement update = db_.prepare("UPDATE batch_files SET output = ?2, mode = ?3, state = 1 WHERE id = ?1");
  return update.bind(1, file_id) && update.bind(2, output) && update.bind(3, mode) && update.run() &&
         sqlite3_changes(db_.handle()) == 1;
}

bool BatchQueue::mark_sending(long long file_id, int part) {
  if (!open()) return false;
  // The count goes up by one on each call, including retries, so it counts attempts rather than
  // replies.
  SqliteStatement update = db_.prepare("UPDATE batch_parts SET sends = sends + 1 WHERE file_id = ?1 AND part = ?2");
  return update.bind(1, file_id) && update.bind(2, part) && update.run() && sqlite3_changes(db_.handle()) == 1;
}

bool BatchQueue::store_result(long long file_id, int part, const std::string& result) {
  if (!open()) return false;
  // Storing again overwrites an earlier result for the same part.
  SqliteStatement update = db_.prepare("UPDATE batch_parts SET result = ?3 WHERE file_id = ?1 AND part = ?2");
  return update.bind(1, file_id) && update.bind(2, part) && update.bind(3, result) && update.run() &&
         sqlite3_changes(db_.handle()) == 1;
}

bool BatchQueue::note_history_time(long long file_id, long long time_ms) {
  if (!open()) return false;
  SqliteStatement update = db_.prepare("UPDATE batch_files SET history_ms = ?2 WHERE id = ?1");
  return update.bind(1, file_id) && update.bind(2, time_ms) && update.run() && sqlite3_changes(db_.handle()) == 1;
}

bool BatchQueue::finish_file(long long file_id, FileState state, const std::string& message, int rate_percent) {
  if (!open()) return false;
  SqliteStatement update = db_.prepare("UPDATE batch_files SET state = ?2, message = ?3, rate = ?4 WHERE id = ?1");
  return update.bind(1, file_id) && update.bind(2, static_cast<int>(state)) && update.bind(3, message) &&
         update.bind(4, rate_percent) && update.run() && sqlite3_changes(db_.handle()) == 1;
}

bool BatchQueue::retry_file(long long file_id) {
  if (!open()) return false;
  // Only a Failed file (state 3) that has parts goes back to Waiting. A file that failed before it
  // was queued has none and cannot be retried this way. The parts' results are left untouched.
  SqliteStatement update = db_.prepare(
      "UPDATE batch_files SET state = 0, message = x'' WHERE id = ?1 AND state = 3 AND part_count > 0");
  return update.bind(1, file_id) && update.run() && sqlite3_changes(db_.handle()) == 1;
}

bool BatchQueue::remove(long long file_id) {
  if (!open()) return false;
  SqliteStatement del = db_.prepare("DELETE FROM batch_files WHERE id = ?1");
  // Parts go with the file through the cascade. There is no changes check, so an id already gone
  // still returns true.
  return del.bind(1, file_id) && del.run();
}

bool BatchQueue::clear_finished(const std::string& account) {
  if (!open()) return false;
  // States 2, 3 and 4 are Done, Failed and Skipped; their parts are removed with them.
  SqliteStatement del = db_.prepare("DELETE FROM batch_files WHERE account = ?1 AND state IN (2, 3, 4)");
  return del.bind(1, account) && del.run();
}

}  // namespace workspace::batch
