/*
 * Keeps each account's draft (article plus a before/after pair) as one row of a SQLite table. The
 * file is opened lazily on first use, with a set-up step that checks it, tunes it and adds a
 * missing column. A write applies a batch of changes in one transaction, and each part is stored
 * only if its stamp is not older than the row's. Results are sorted into Written, Busy or Failed.
 * A path the file was moved aside to is held until taken, and error codes become GBK messages.
 */
#include "workspace/draft_store.h"

#include <sqlite3.h>

#include <chrono>
#include <exception>

#include "shell/overridable_setting.h"
#include "shell/code_pages.h"
#include "workspace/user_data_location.h"

namespace workspace {

namespace {

// Empty: the platform's data folder.
shell::OverridableSetting<std::string>& path_override() {
  static shell::OverridableSetting<std::string> setting{std::string()};
  return setting;
}

constexpr const char* kTextColumns = "account, article, before_text, after_text";

int set_up(SqliteDatabase& db) {
  {
    SqliteStatement check = db.prepare("PRAGMA quick_check");
    // A failing step returns its own code; a first row other than "ok" means the check found
    // damage.
    if (check.step() != SQLITE_ROW) return check.result();
    if (check.column_bytes(0) != "ok") return SQLITE_CORRUPT;
  }
  // WAL: a reader never holds up a save of another process. FULL: a commit is on disk
  // before it returns, so a power cut keeps the last saved draft.
  if (const int result = db.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"); result != SQLITE_OK) {
    return result;
  }
  // IF NOT EXISTS leaves an existing table untouched, which is why its columns are probed next.
  if (const int result = db.exec(
          "CREATE TABLE IF NOT EXISTS drafts (account BLOB PRIMARY KEY, article BLOB NOT NULL DEFAULT x'',"
          " before_text BLOB NOT NULL DEFAULT x'', after_text BLOB NOT NULL DEFAULT x'',"
          " saved_ms INTEGER NOT NULL DEFAULT 0);");
      result != SQLITE_OK) {
    return result;
  }
  // A table of that name without the texts' columns is not ours: damaged, and left as found.
  if (SqliteStatement probe = db.prepare(std::string("SELECT ") + kTextColumns + " FROM drafts LIMIT 0");
      !probe.ok()) {
    // A missing column makes the prepare fail with SQLITE_ERROR, which is reported as corruption;
    // other codes such as busy pass through unchanged.
    return probe.result() == SQLITE_ERROR ? SQLITE_CORRUPT : probe.result();
  }
  // Files of earlier versions have no time of saving: their drafts count as oldest.
  if (!db.prepare("SELECT saved_ms FROM drafts LIMIT 0").ok()) {
    return db.exec("ALTER TABLE drafts ADD COLUMN saved_ms INTEGER NOT NULL DEFAULT 0");
  }
  return SQLITE_OK;
}

}  // namespace

std::string draft_store_path() {
  std::string forced = path_override().get();
  // A non-empty override wins over the user data folder.
  return forced.empty() ? user_data_file("drafts.sqlite") : forced;
}

void override_draft_store_path_for_testing(const std::string& path) { path_override().override_for_testing(path); }

long long draft_clock_ms() {
  // Wall-clock milliseconds since the epoch, stored in saved_ms and compared with stamps written
  // earlier, possibly by another run.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string draft_failure_message(int error) {
  const char* reason = nullptr;
  // Extended result codes keep the primary code in their low byte, so SQLITE_IOERR_WRITE is
  // classed with SQLITE_IOERR.
  switch (error & 0xff) {
    case SQLITE_FULL: reason = "磁盘空间不足"; break;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: reason = "文件夹不可写"; break;
    case SQLITE_IOERR: reason = "读写文件出错"; break;
    case SQLITE_NOMEM: reason = "内存不足"; break;
    default: reason = "文件无法使用"; break;
  }
  return text::gbk("草稿无法保存：") + text::gbk(reason);
}

std::string draft_moved_aside_message(const std::string& moved_to) {
  // The moved-to path arrives as UTF-8 and is converted so the whole message is GBK.
  return text::gbk("草稿文件无法读取，已移至 ") + text::utf8_to_gbk(moved_to) + text::gbk("，并新建了草稿文件。");
}

DraftStore::DraftStore(std::string path, int busy_timeout_ms) : db_(std::move(path), busy_timeout_ms) {}

SqliteOpen DraftStore::open() {
  try {
    const bool was_open = db_.is_open();
    SqliteOpen opened = db_.open(set_up);
    // The moved-aside path is recorded only when this call did the opening, so an already open
    // database cannot report it again.
    if (!was_open && !opened.moved_aside_to.empty()) moved_aside_to_ = opened.moved_aside_to;
    return opened;
  } catch (const std::exception&) {
    // Closing after an exception means the next use tries a fresh open.
    db_.close();
    return {};
  }
}

// Returning and clearing at once means each moved path is reported only once.
std::string DraftStore::take_moved_aside() { return std::exchange(moved_aside_to_, std::string()); }

bool DraftStore::usable(int& error) {
  if (db_.is_open()) return true;
  const SqliteOpen opened = open();
  // A failed open without a code of its own counts as SQLITE_CANTOPEN, so a failure always comes
  // with a nonzero error.
  error = opened.ok ? SQLITE_OK : (opened.error != SQLITE_OK ? opened.error : SQLITE_CANTOPEN);
  return opened.ok;
}

std::optional<Draft> DraftStore::load(const std::string& account) {
  try {
    int error = SQLITE_OK;
    // An open failure, a missing row or any exception all read as no draft.
    if (!usable(error)) return std::nullopt;
    SqliteStatement select =
        db_.prepare("SELECT article, before_text, after_text, account FROM drafts WHERE account = ?1");
    if (!select.bind(1, account) || select.step() != SQLITE_ROW) return std::nullopt;
    // A damaged index could hand over another account's row: never shown to this one.
    if (select.column_bytes(3) != account) return std::nullopt;
    return Draft{std::string(select.column_bytes(0)), std::string(select.column_bytes(1)),
                 std::string(select.column_bytes(2))};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool DraftStore::apply(const DraftChange& change, int& error) {
  auto fail = [&error](const SqliteStatement& statement) {
    error = statement.result();
    return false;
  };
  if (change.article && change.article->empty()) {
    // An empty article means forget: the whole row goes, results too, but only when the row is not
    // newer than this change.
    SqliteStatement forget = db_.prepare("DELETE FROM drafts WHERE account = ?1 AND saved_ms <= ?2");
    if (!forget.bind(1, change.account) || !forget.bind(2, change.taken_ms) || !forget.run()) return fail(forget);
  } else if (change.article) {
    // Inserts a row or updates only its article, and only when this stamp is not older than the
    // row's; a new row's result columns default to empty.
    SqliteStatement keep = db_.prepare(
        "INSERT INTO drafts (account, article, saved_ms) VALUES (?1, ?2, ?3) ON CONFLICT(account) DO UPDATE"
        " SET article = excluded.article, saved_ms = excluded.saved_ms WHERE excluded.saved_ms >= drafts.saved_ms");
    if (!keep.bind(1, change.account) || !keep.bind(2, *change.article) || !keep.bind(3, change.taken_ms) ||
        !keep.run()) {
      return fail(keep);
    }
  }
  if (change.result) {
    // A change carrying both parts passes both guards. For example, with stamp 100 over a row at
    // 50, the article update sets saved_ms to 100, and then 100 >= 100 lets the result through.
    SqliteStatement keep = db_.prepare(
        "INSERT INTO drafts (account, before_text, after_text, saved_ms) VALUES (?1, ?2, ?3, ?4)"
        " ON CONFLICT(account) DO UPDATE SET before_text = excluded.before_text, after_text = excluded.after_text,"
        " saved_ms = excluded.saved_ms WHERE excluded.saved_ms >= drafts.saved_ms");
    if (!keep.bind(1, change.account) || !keep.bind(2, change.result->first) ||
        !keep.bind(3, change.result->second) || !keep.bind(4, change.taken_ms) || !keep.run()) {
      return fail(keep);
    }
  }
  return true;
}

DraftWrite DraftStore::write(const DraftChange* changes, std::size_t count, int& error) {
  error = SQLITE_OK;
  try {
    // An open failure is classed like any other error: busy or failed.
    if (!usable(error)) return sqlite_means_busy(error) ? DraftWrite::Busy : DraftWrite::Failed;
    SqliteTransaction transaction(db_);
    bool ok = transaction.began();
    if (!ok) error = transaction.result();
    // The loop stops at the first failed change with its code left in error, and then no commit is
    // made.
    for (std::size_t i = 0; ok && i < count; ++i) ok = apply(changes[i], error);
    if (ok && !transaction.commit()) {
      ok = false;
      error = transaction.result();
    }
    if (ok) return DraftWrite::Written;
  } catch (const std::exception&) {
    // An exception, such as a failed allocation, is counted as SQLITE_NOMEM.
    error = SQLITE_NOMEM;
  }
  // A file damaged since it was opened is moved aside at the next open.
  if (sqlite_means_damaged(error)) db_.close();
  return sqlite_means_busy(error) ? DraftWrite::Busy : DraftWrite::Failed;
}

bool DraftStore::save_article(const std::string& account, const std::string& article) {
  int error = SQLITE_OK;
  // A single save without the saver's retries: stamped now, with a busy file and a failure both
  // giving false.
  return write(DraftChange{account, draft_clock_ms(), article, std::nullopt}, error) == DraftWrite::Written;
}

bool DraftStore::save_result(const std::string& account, const std::string& before, const std::string& after) {
  int error = SQLITE_OK;
  return write(DraftChange{account, draft_clock_ms(), std::nullopt, std::make_pair(before, after)}, error) ==
         DraftWrite::Written;
}

}  // namespace workspace
