// A history file made of arbitrary bytes, opened and used as the window does: listed,
// searched, an entry read back, a new entry added. Nothing may crash, throw or take memory
// for a stored length; whatever is listed holds values a client writes; a file the store
// opened takes a new entry and lists it first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "store_file_support.h"
#include "workspace/history_store.h"

namespace {

using fuzz::require;

void require_plausible(const workspace::HistoryEntry& entry) {
  require(entry.mode >= 0 && entry.mode <= 2);
  require(entry.rate_percent >= 0 && entry.rate_percent <= 100);
  require(entry.before_count >= 0 && static_cast<std::size_t>(entry.before_count) <= entry.before.size());
  require(entry.after_count >= 0 && static_cast<std::size_t>(entry.after_count) <= entry.after.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::StoreFolder folder("fuzz-history");
  const std::string file =
      folder.file_with(std::string_view(reinterpret_cast<const char*>(data), size), "history.sqlite");
  {
    workspace::HistoryStore store(file);
    const workspace::HistoryOpen opened = store.open();
    for (const char* account : {"alice", "bob"}) {
      for (const auto& entry : store.list(account, "", 60)) {
        require_plausible(entry);
        require(entry.account == account);
        const auto again = store.get(entry.id);
        require(again.has_value() && again->before == entry.before && again->after == entry.after);
      }
      for (const auto& entry : store.list(account, "a", 60)) {
        require_plausible(entry);
        require(entry.before.find('a') != std::string::npos || entry.after.find('a') != std::string::npos);
      }
    }
    workspace::HistoryEntry added;
    added.time_ms = 1LL << 50;  // newer than anything a seed holds
    added.account = "alice";
    added.before = "new before";
    added.after = "new after";
    added.before_count = 10;
    added.after_count = 9;
    if (opened.ok && store.add(added)) {
      const auto listed = store.list("alice", "", 1);
      require(listed.size() == 1 && listed[0].before == added.before && listed[0].after == added.after);
    }
  }
  folder.empty();
  return 0;
}
