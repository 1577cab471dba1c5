// The one change an entry of the history takes after it is written: a new after text when
// sentences of the article were rewritten again.
#include <sqlite3.h>

#include <exception>

#include "shell/code_pages.h"
#include "workspace/history_char_filter.h"
#include "workspace/history_store.h"
#include "workspace/history_texts.h"

namespace workspace {

bool HistoryStore::update_after(const std::string& account, long long time_ms, const std::string& after,
                                int rate_percent) {
  try {
    if (!usable()) return false;
    SqliteTransaction transaction(db_);
    if (!transaction.began()) return false;
    SqliteStatement find = db_.prepare("SELECT id FROM history WHERE account = ?1 AND time_ms = ?2 ORDER BY id DESC");
    if (!find.bind(1, account) || !find.bind(2, time_ms) || find.step() != SQLITE_ROW) return false;
    const long long id = find.column_int(0);
    const std::optional<HistoryEntry> entry = get(id);
    if (!entry) return false;
    const std::string packed = pack_texts(entry->before, after);
    if (packed.empty()) return false;
    SqliteStatement update = db_.prepare(
        "UPDATE history SET after_count = ?2, rate_percent = ?3, after_bytes = ?4, texts = ?5 WHERE id = ?1");
    if (!update.bind(1, id) || !update.bind(2, static_cast<long long>(text::char_count(after))) ||
        !update.bind(3, rate_percent) || !update.bind(4, static_cast<long long>(after.size())) ||
        !update.bind(5, packed) || !update.run()) {
      return false;
    }
    // The update dropped the entry's search summary (it no longer matched the texts); a
    // fresh one keeps searches from unpacking this entry.
    SqliteStatement summary = db_.prepare("INSERT OR REPLACE INTO history_filter (id, chars) VALUES (?1, ?2)");
    if (!summary.bind(1, id) || !summary.bind(2, char_filter(entry->before, after)) || !summary.run()) return false;
    return transaction.commit();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace workspace
