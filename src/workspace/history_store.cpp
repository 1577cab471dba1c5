#include "workspace/history_store.h"

#include <sqlite3.h>

#include <new>
#include <string_view>
#include <utility>

#include "shell/overridable_setting.h"
#include "workspace/history_char_filter.h"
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

std::string_view value_bytes(sqlite3_value* value) {
  const void* bytes = sqlite3_value_blob(value);
  const int size = sqlite3_value_bytes(value);
  return bytes == nullptr || size <= 0 ? std::string_view()
                                       : std::string_view(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

// history_contains(texts, before_bytes, after_bytes, needle): whether the needle occurs in
// the before or the after text. A damaged entry matches nothing and is counted.
template <typename Scratch>
void history_contains(sqlite3_context* context, int, sqlite3_value** args) {
  auto* scratch = static_cast<Scratch*>(sqlite3_user_data(context));
  const sqlite3_int64 before_bytes = sqlite3_value_int64(args[1]);
  const sqlite3_int64 after_bytes = sqlite3_value_int64(args[2]);
  bool found = false;
  bool unpacked = false;
  try {
    const std::string_view packed = value_bytes(args[0]);
    unpacked = plausible_text_lengths(before_bytes, after_bytes, packed.size()) &&
               unpack_texts(packed, static_cast<std::size_t>(before_bytes), static_cast<std::size_t>(after_bytes),
                            scratch->unpacked);
  } catch (const std::bad_alloc&) {
    unpacked = false;
  }
  if (unpacked) {
    const std::string_view both(scratch->unpacked);
    const std::string_view needle = value_bytes(args[3]);
    const auto split = static_cast<std::size_t>(before_bytes);
    // Each text on its own: a match never runs from the end of one into the other.
    found = contains_text(both.substr(0, split), needle) || contains_text(both.substr(split), needle);
  } else {
    ++scratch->damaged;
  }
  sqlite3_result_int(context, found ? 1 : 0);
}

// history_char_filter(texts, before_bytes, after_bytes): the entry's character summary, or
// NULL when its texts do not unpack.
template <typename Scratch>
void history_char_filter(sqlite3_context* context, int, sqlite3_value** args) {
  auto* scratch = static_cast<Scratch*>(sqlite3_user_data(context));
  const sqlite3_int64 before_bytes = sqlite3_value_int64(args[1]);
  const sqlite3_int64 after_bytes = sqlite3_value_int64(args[2]);
  try {
    const std::string_view packed = value_bytes(args[0]);
    if (plausible_text_lengths(before_bytes, after_bytes, packed.size()) &&
        unpack_texts(packed, static_cast<std::size_t>(before_bytes), static_cast<std::size_t>(after_bytes),
                     scratch->unpacked)) {
      const std::string_view both(scratch->unpacked);
      const auto split = static_cast<std::size_t>(before_bytes);
      const std::string filter = char_filter(both.substr(0, split), both.substr(split));
      sqlite3_result_blob64(context, filter.data(), filter.size(), SQLITE_TRANSIENT);
      return;
    }
  } catch (const std::bad_alloc&) {
  }
  sqlite3_result_null(context);
}

// history_may_hold(chars, needle): false only when the summary rules the needle out; an
// entry without a summary (NULL) may hold anything.
void history_may_hold(sqlite3_context* context, int, sqlite3_value** args) {
  const bool may = sqlite3_value_type(args[0]) == SQLITE_NULL || filter_may_hold(value_bytes(args[0]), value_bytes(args[1]));
  sqlite3_result_int(context, may ? 1 : 0);
}

}  // namespace

std::string history_store_path() {
  std::string forced = path_override().get();
  return forced.empty() ? user_data_file("history.sqlite") : forced;
}

void override_history_store_path_for_testing(const std::string& path) { path_override().override_for_testing(path); }

HistoryStore::HistoryStore(std::string path) : path_(path), db_(std::move(path), kBusyTimeoutMs) {}

HistoryStore::~HistoryStore() = default;

HistoryOpen HistoryStore::open() {
  HistoryOpen result;
  try {
    const SqliteOpen opened = db_.open([this](SqliteDatabase& db) { return set_up(db); });
    result.ok = opened.ok;
    result.moved_aside_to = opened.moved_aside_to;
  } catch (const std::exception&) {
    db_.close();
    result.ok = false;
  }
  return result;
}

int HistoryStore::set_up(SqliteDatabase& db) {
  {
    SqliteStatement check = db.prepare("PRAGMA quick_check");
    if (check.step() != SQLITE_ROW) return check.result();
    if (check.column_bytes(0) != "ok") return SQLITE_CORRUPT;
  }
  // A new file gets 32 KB pages: an entry's texts (a few KB) and its 1 KB search summary
  // fill them with far less left over than 4 KB pages do (a full history of 10 000 entries
  // takes about a fifth less room). A file made earlier keeps its pages. The log is folded
  // into the file every 256 pages (8 MB; small pages fold every 1000, 4 MB).
  if (const int result = db.exec("PRAGMA page_size = 32768;"); result != SQLITE_OK) return result;
  // WAL: the window's reads never wait for a write. NORMAL is safe with WAL: a power cut may
  // lose the last entry, never the file.
  if (const int result = db.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=256;");
      result != SQLITE_OK) {
    return result;
  }
  // The functions first: bringing a file up to date calls them.
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
  if (const int result = sqlite3_create_function_v2(db.handle(), "history_contains", 4, kFlags, &scratch_,
                                                    history_contains<Scratch>, nullptr, nullptr, nullptr);
      result != SQLITE_OK) {
    return result;
  }
  if (const int result = sqlite3_create_function_v2(db.handle(), "history_char_filter", 3, kFlags, &scratch_,
                                                    history_char_filter<Scratch>, nullptr, nullptr, nullptr);
      result != SQLITE_OK) {
    return result;
  }
  if (const int result = sqlite3_create_function_v2(db.handle(), "history_may_hold", 2, kFlags, nullptr,
                                                    history_may_hold, nullptr, nullptr, nullptr);
      result != SQLITE_OK) {
    return result;
  }
  const Migration migration = migrate_history_schema(db);
  // A later program's file is left as it is: not damaged, only not ours to change.
  if (migration.outcome == MigrationOutcome::NewerProgram) return SQLITE_CANTOPEN;
  if (migration.outcome != MigrationOutcome::Current) return migration.error;
  {
    // At the current version the table must have every column: a file that says so but
    // lacks them is damaged.
    SqliteStatement columns = db.prepare(std::string("SELECT ") + kColumns + " FROM history LIMIT 0");
    if (!columns.ok()) return columns.result() == SQLITE_ERROR ? SQLITE_CORRUPT : columns.result();
  }
  {
    // Entries are found and removed by id: it must be the table's own row number.
    SqliteStatement id = db.prepare("SELECT type, pk FROM pragma_table_info('history') WHERE name = 'id'");
    if (id.step() != SQLITE_ROW) return id.result() == SQLITE_DONE ? SQLITE_CORRUPT : id.result();
    if (id.column_bytes(0) != "INTEGER" || id.column_int(1) != 1) return SQLITE_CORRUPT;
  }
  return SQLITE_OK;
}

bool HistoryStore::usable() { return db_.is_open() || open().ok; }

bool HistoryStore::add(const HistoryEntry& entry) {
  try {
    if (!usable()) return false;
    const std::string packed = pack_texts(entry.before, entry.after);
    if (packed.empty()) return false;
    SqliteTransaction transaction(db_);
    if (!transaction.began()) return false;
    SqliteStatement insert = db_.prepare(
        "INSERT INTO history (time_ms, account, mode, before_count, after_count, rate_percent,"
        " before_bytes, after_bytes, texts) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    const bool inserted = insert.bind(1, entry.time_ms) && insert.bind(2, entry.account) && insert.bind(3, entry.mode) &&
                          insert.bind(4, static_cast<long long>(entry.before_count)) &&
                          insert.bind(5, static_cast<long long>(entry.after_count)) &&
                          insert.bind(6, entry.rate_percent) &&
                          insert.bind(7, static_cast<long long>(entry.before.size())) &&
                          insert.bind(8, static_cast<long long>(entry.after.size())) && insert.bind(9, packed) &&
                          insert.run();
    if (!inserted) return false;
    SqliteStatement summary = db_.prepare("INSERT INTO history_filter (id, chars) VALUES (last_insert_rowid(), ?1)");
    if (!summary.bind(1, char_filter(entry.before, entry.after)) || !summary.run()) return false;
    SqliteStatement trim = db_.prepare(
        "DELETE FROM history WHERE id IN"
        " (SELECT id FROM history ORDER BY time_ms DESC, id DESC LIMIT -1 OFFSET ?1)");
    if (!trim.bind(1, kMaxHistoryEntries) || !trim.run()) return false;
    return transaction.commit();
  } catch (const std::exception&) {
    return false;
  }
}

std::optional<HistoryEntry> HistoryStore::read_row(const SqliteStatement& row) {
  HistoryEntry entry;
  entry.id = row.column_int(0);
  entry.time_ms = row.column_int(1);
  const long long mode = row.column_int(3);
  const long long before_count = row.column_int(4);
  const long long after_count = row.column_int(5);
  const long long rate = row.column_int(6);
  const long long before_bytes = row.column_int(7);
  const long long after_bytes = row.column_int(8);
  const std::string_view packed = row.column_bytes(9);
  // Every length is checked before any memory is taken for it.
  if (entry.id <= 0 || !plausible_text_lengths(before_bytes, after_bytes, packed.size()) || mode < 0 || mode > 2 || rate < 0 ||
      rate > 100 || before_count < 0 || before_count > before_bytes || after_count < 0 || after_count > after_bytes ||
      !unpack_texts(packed, static_cast<std::size_t>(before_bytes), static_cast<std::size_t>(after_bytes),
                    scratch_.unpacked)) {
    return std::nullopt;
  }
  entry.account = std::string(row.column_bytes(2));
  entry.mode = static_cast<int>(mode);
  entry.before_count = static_cast<long>(before_count);
  entry.after_count = static_cast<long>(after_count);
  entry.rate_percent = static_cast<int>(rate);
  entry.before = scratch_.unpacked.substr(0, static_cast<std::size_t>(before_bytes));
  entry.after = scratch_.unpacked.substr(static_cast<std::size_t>(before_bytes));
  return entry;
}

std::vector<HistoryEntry> HistoryStore::list(const std::string& account, const std::string& search, int limit,
                                             int offset) {
  scratch_.damaged = 0;
  try {
    return list_rows(account, search, limit, offset);
  } catch (const std::exception&) {
    return {};
  }
}

std::vector<HistoryEntry> HistoryStore::list_rows(const std::string& account, const std::string& search, int limit,
                                                  int offset) {
  std::vector<HistoryEntry> entries;
  if (limit <= 0 || !usable()) return entries;
  // The index on (account, time_ms) gives the order; the search reads the newest entries
  // first and stops as soon as the page is full, unpacking only the entries whose character
  // summary does not rule the search out.
  static const std::string all = std::string("SELECT ") + kColumns +
                                 " FROM history WHERE account = ?1 ORDER BY time_ms DESC, id DESC LIMIT ?2 OFFSET ?3";
  static const std::string matching = std::string("SELECT ") + kColumns +
                                      " FROM history WHERE account = ?1"
                                      // One term, so that SQLite cannot put the unpacking
                                      // first (it moves terms with subqueries to the end).
                                      " AND CASE WHEN history_may_hold((SELECT chars FROM history_filter"
                                      " WHERE history_filter.id = history.id), ?4)"
                                      " THEN history_contains(texts, before_bytes, after_bytes, ?4) ELSE 0 END"
                                      " ORDER BY time_ms DESC, id DESC LIMIT ?2 OFFSET ?3";
  SqliteStatement select = db_.prepare(search.empty() ? all : matching);
  bool ok = select.bind(1, account) && select.bind(2, limit) && select.bind(3, offset < 0 ? 0 : offset);
  if (ok && !search.empty()) ok = select.bind(4, search);
  if (!ok) return entries;
  for (int result = select.step(); result == SQLITE_ROW || result == SQLITE_TOOBIG; result = select.step()) {
    std::optional<HistoryEntry> entry;
    if (result == SQLITE_ROW) entry = read_row(select);
    // An index that disagrees with its table (SQLite's quick check does not compare them)
    // can hand over another account's row.
    if (entry && entry->account != account) entry.reset();
    if (entry) {
      entries.push_back(std::move(*entry));
    } else {
      ++scratch_.damaged;
    }
    // A value too large for SQLite's limit ends the statement: what came before it stays.
    if (result == SQLITE_TOOBIG) break;
  }
  return entries;
}

std::optional<HistoryEntry> HistoryStore::get(long long id) {
  try {
    if (!usable()) return std::nullopt;
    static const std::string sql = std::string("SELECT ") + kColumns + " FROM history WHERE id = ?1";
    SqliteStatement select = db_.prepare(sql);
    if (!select.bind(1, id) || select.step() != SQLITE_ROW) return std::nullopt;
    return read_row(select);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool HistoryStore::remove(long long id) {
  try {
    if (!usable()) return false;
    SqliteStatement remove = db_.prepare("DELETE FROM history WHERE id = ?1");
    return remove.bind(1, id) && remove.run();
  } catch (const std::exception&) {
    return false;
  }
}

bool HistoryStore::remove_all(const std::string& account) {
  try {
    if (!usable()) return false;
    SqliteStatement remove = db_.prepare("DELETE FROM history WHERE account = ?1");
    return remove.bind(1, account) && remove.run();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace workspace
