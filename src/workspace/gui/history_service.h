// The history database as the windows use it: one store for the process, used on one
// background thread so the UI thread never waits for the disk. Answers come back along the
// asking window's return path and are dropped when that window is gone. The rewrite itself
// never fails because of the history: a store that cannot be used only loses entries.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/gui/return_path.h"
#include "workspace/history_store.h"

namespace workspace {

class HistoryService {
 public:
  // The process's service (made on first use, on the store's normal path).
  static HistoryService& instance();

  void add(HistoryEntry entry);
  // The account's entry of `time_ms` gets a new after text and rate (HistoryStore::update_after).
  void update_after(std::string account, long long time_ms, std::string after, int rate_percent);
  // `done` gets the page and how many damaged entries were skipped on the way to it.
  void list(const std::string& account, const std::string& search, int limit, int offset, shell::ReturnPath back,
            std::function<void(std::vector<HistoryEntry>, int)> done);
  void remove(long long id, shell::ReturnPath back, std::function<void()> done);
  void remove_all(const std::string& account, shell::ReturnPath back, std::function<void()> done);

  // Runs `done` on the caller's return path once every earlier request has been carried out.
  void after_pending(shell::ReturnPath back, std::function<void()> done);

 private:
  HistoryService();
  struct Parts;
  Parts* parts_;
};

// "历史记录文件无法读取，已移至 <path>，并新建了历史记录。"
std::string history_moved_aside_message(const std::string& moved_to);

// "有 3 条历史记录已损坏，已跳过" (GBK); empty for none.
std::string history_damaged_message(int damaged);

}  // namespace workspace
