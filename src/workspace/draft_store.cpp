#include "workspace/draft_store.h"

#include <sqlite3.h>

#include <filesystem>

#include "shell/file_names.h"
#include "shell/overridable_setting.h"
#include "workspace/user_data_location.h"

namespace workspace {

namespace {

constexpr int kBusyTimeoutMs = 2000;

// Empty: the platform's data folder.
shell::OverridableSetting<std::string>& path_override() {
  static shell::OverridableSetting<std::string> setting{std::string()};
  return setting;
}

std::string column_text(sqlite3_stmt* statement, int column) {
  const void* bytes = sqlite3_column_blob(statement, column);
  const int size = sqlite3_column_bytes(statement, column);
  return bytes == nullptr ? std::string() : std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

bool bind(sqlite3_stmt* statement, int index, const std::string& bytes) {
  return sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

}  // namespace

std::string draft_store_path() {
  std::string forced = path_override().get();
  return forced.empty() ? user_data_file("drafts.sqlite") : forced;
}

void override_draft_store_path_for_testing(const std::string& path) { path_override().override_for_testing(path); }

DraftStore::DraftStore(std::string path) : path_(std::move(path)) {}

DraftStore::~DraftStore() {
  if (db_ != nullptr) sqlite3_close(db_);
}

bool DraftStore::open() {
  if (db_ != nullptr) return true;
  if (failed_ || path_.empty()) return false;
  std::error_code ignored;
  std::filesystem::create_directories(shell::native_path(path_).parent_path(), ignored);
  if (sqlite3_open_v2(shell::sqlite_file_name(path_).c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                      nullptr) != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
    failed_ = true;
    return false;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // FULL: a commit is on disk before it returns, so a power cut keeps the last saved draft.
  const char* setup =
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS drafts (account BLOB PRIMARY KEY, article BLOB NOT NULL DEFAULT x'',"
      " before_text BLOB NOT NULL DEFAULT x'', after_text BLOB NOT NULL DEFAULT x'');";
  if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
    failed_ = true;
    return false;
  }
  return true;
}

bool DraftStore::run(const char* sql, const std::string& account, const std::string* first, const std::string* second) {
  if (!open()) return false;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
  bool ok = bind(statement, 1, account);
  if (ok && first != nullptr) ok = bind(statement, 2, *first);
  if (ok && second != nullptr) ok = bind(statement, 3, *second);
  ok = ok && sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_finalize(statement);
  return ok;
}

std::optional<Draft> DraftStore::load(const std::string& account) {
  if (!open()) return std::nullopt;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT article, before_text, after_text FROM drafts WHERE account = ?1", -1,
                         &statement, nullptr) != SQLITE_OK) {
    return std::nullopt;
  }
  std::optional<Draft> draft;
  if (bind(statement, 1, account) && sqlite3_step(statement) == SQLITE_ROW) {
    draft = Draft{column_text(statement, 0), column_text(statement, 1), column_text(statement, 2)};
  }
  sqlite3_finalize(statement);
  return draft;
}

bool DraftStore::save_article(const std::string& account, const std::string& article) {
  if (article.empty()) return run("DELETE FROM drafts WHERE account = ?1", account, nullptr, nullptr);
  return run("INSERT INTO drafts (account, article) VALUES (?1, ?2)"
             " ON CONFLICT(account) DO UPDATE SET article = excluded.article",
             account, &article, nullptr);
}

bool DraftStore::save_result(const std::string& account, const std::string& before, const std::string& after) {
  return run("INSERT INTO drafts (account, before_text, after_text) VALUES (?1, ?2, ?3)"
             " ON CONFLICT(account) DO UPDATE SET before_text = excluded.before_text, after_text = excluded.after_text",
             account, &before, &after);
}

}  // namespace workspace
