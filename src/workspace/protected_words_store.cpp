/*
 * Keeps each account's protected words in a SQLite file of their own, opened on the first load or
 * save. usable opens it through set_up, which checks the whole file and then creates or verifies
 * its one table. load reads an account's words by stored position. save replaces them all in one
 * transaction, after tidy_protected_words has trimmed them and dropped repeats. Every exception
 * becomes an empty list or a false.
 */
#include "workspace/protected_words_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>

#include "shell/overridable_setting.h"
#include "workspace/user_data_location.h"

namespace workspace {
namespace {

constexpr int kBusyTimeoutMs = 2000;

shell::OverridableSetting<std::string>& path_override() {
  // Built on first use; an empty value selects the normal file in the user data folder.
  static shell::OverridableSetting<std::string> setting{std::string()};
  return setting;
}

int set_up(SqliteDatabase& db) {
  {
    // The whole check, indexes against their table too: the file is a few rows, and an index
    // that disagrees with its table would make a save lose or repeat words.
    SqliteStatement check = db.prepare("PRAGMA integrity_check");
    // When the check yields no row, the step's result is passed on as the failure.
    if (check.step() != SQLITE_ROW) return check.result();
    if (check.column_bytes(0) != "ok") return SQLITE_CORRUPT;
  }
  // The key (account, word) lets one account hold a word only once. save therefore relies on
  // tidy_protected_words dropping repeats; otherwise an insert would fail, and the whole save with
  // it.
  if (const int result = db.exec(
          "CREATE TABLE IF NOT EXISTS protected_words (account BLOB NOT NULL, position INTEGER NOT NULL,"
          " word BLOB NOT NULL, PRIMARY KEY (account, word));");
      result != SQLITE_OK) {
    return result;
  }
  // A table of that name without these columns is not ours: damaged.
  if (SqliteStatement probe = db.prepare("SELECT account, position, word FROM protected_words LIMIT 0"); !probe.ok()) {
    // Only the generic error, as from a missing column, is reported as damage. A busy or locked
    // file keeps its own result.
    return probe.result() == SQLITE_ERROR ? SQLITE_CORRUPT : probe.result();
  }
  return SQLITE_OK;
}

}  // namespace

std::string protected_words_path() {
  std::string forced = path_override().get();
  return forced.empty() ? user_data_file("protected_words.sqlite") : forced;
}

void override_protected_words_path_for_testing(const std::string& path) { path_override().override_for_testing(path); }

std::vector<std::string> tidy_protected_words(const std::vector<std::string>& words) {
  std::vector<std::string> tidy;
  for (const std::string& raw : words) {
    // Only space, tab, CR and LF are trimmed, from both ends, and a line made only of them is
    // dropped. Example: " a ", "", "a", "b" give a and b, with the first copy of a keeping its
    // place.
    const std::size_t first = raw.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) continue;
    const std::size_t last = raw.find_last_not_of(" \t\r\n");
    std::string word = raw.substr(first, last - first + 1);
    if (std::find(tidy.begin(), tidy.end(), word) == tidy.end()) tidy.push_back(std::move(word));
  }
  return tidy;
}

ProtectedWordsStore::ProtectedWordsStore(std::string path) : db_(std::move(path), kBusyTimeoutMs) {}

bool ProtectedWordsStore::usable() {
  if (db_.is_open()) return true;
  try {
    // An exception while opening closes the database, so the next call tries the open again from
    // the start.
    return db_.open(set_up).ok;
  } catch (const std::exception&) {
    db_.close();
    return false;
  }
}

std::vector<std::string> ProtectedWordsStore::load(const std::string& account) {
  std::vector<std::string> words;
  try {
    if (!usable()) return words;
    SqliteStatement select = db_.prepare("SELECT word FROM protected_words WHERE account = ?1 ORDER BY position");
    if (!select.bind(1, account)) return words;
    while (select.step() == SQLITE_ROW) words.emplace_back(select.column_bytes(0));
  } catch (const std::exception&) {
    // Words read before an exception are dropped rather than returned as a partial list.
    words.clear();
  }
  return words;
}

bool ProtectedWordsStore::save(const std::string& account, const std::vector<std::string>& words) {
  try {
    if (!usable()) return false;
    // The delete and every insert are committed together by the one commit() at the end. Any
    // failure returns before that commit.
    SqliteTransaction transaction(db_);
    if (!transaction.began()) return false;
    SqliteStatement clear = db_.prepare("DELETE FROM protected_words WHERE account = ?1");
    if (!clear.bind(1, account) || !clear.run()) return false;
    const std::vector<std::string> tidy = tidy_protected_words(words);
    // position is the word's index in the tidied list, which is the order load's ORDER BY gives
    // back.
    for (std::size_t i = 0; i < tidy.size(); ++i) {
      SqliteStatement insert =
          db_.prepare("INSERT INTO protected_words (account, position, word) VALUES (?1, ?2, ?3)");
      if (!insert.bind(1, account) || !insert.bind(2, static_cast<long long>(i)) || !insert.bind(3, tidy[i]) ||
          !insert.run()) {
        return false;
      }
    }
    return transaction.commit();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace workspace
