#include "workspace/gui/history_service.h"

#include <memory>
#include <thread>

#include "shell/code_pages.h"
#include "shell/gui/message_box.h"
#include "shell/serial_worker.h"

namespace workspace {

// The store is touched only by tasks on the worker, one at a time; it is opened by the first.
struct HistoryService::Parts {
  std::unique_ptr<HistoryStore> store;
  shell::SerialWorker worker;  // destroyed first: its queued tasks still find the store

  HistoryStore& opened() {
    // A test may point the history elsewhere between uses.
    if (!store || store->path() != history_store_path()) {
      store = std::make_unique<HistoryStore>(history_store_path());
      const HistoryOpen result = store->open();
      if (!result.moved_aside_to.empty()) {
        // Told without holding up the history: the box waits on a thread of its own.
        std::thread([message = history_moved_aside_message(result.moved_aside_to)] { shell::info_box(message); })
            .detach();
      }
    }
    return *store;
  }
};

HistoryService& HistoryService::instance() {
  // Never destroyed: the program ends without running destructors, and a test's last
  // entries are written before its window goes (see after_pending).
  static HistoryService* const service = new HistoryService;
  return *service;
}

HistoryService::HistoryService() : parts_(new Parts) {}

void HistoryService::add(HistoryEntry entry) {
  parts_->worker.post([parts = parts_, entry = std::move(entry)] { parts->opened().add(entry); });
}

void HistoryService::update_after(std::string account, long long time_ms, std::string after, int rate_percent) {
  parts_->worker.post([parts = parts_, account = std::move(account), time_ms, after = std::move(after), rate_percent] {
    parts->opened().update_after(account, time_ms, after, rate_percent);
  });
}

void HistoryService::list(const std::string& account, const std::string& search, int limit, int offset,
                          shell::ReturnPath back, std::function<void(std::vector<HistoryEntry>, int)> done) {
  parts_->worker.post([parts = parts_, account, search, limit, offset, back, done = std::move(done)] {
    HistoryStore& store = parts->opened();
    std::vector<HistoryEntry> entries = store.list(account, search, limit, offset);
    const int damaged = store.damaged_skipped();
    back.post([done, damaged, entries = std::move(entries)]() mutable { done(std::move(entries), damaged); });
  });
}

void HistoryService::remove(long long id, shell::ReturnPath back, std::function<void()> done) {
  parts_->worker.post([parts = parts_, id, back, done = std::move(done)] {
    parts->opened().remove(id);
    back.post(done);
  });
}

void HistoryService::remove_all(const std::string& account, shell::ReturnPath back, std::function<void()> done) {
  parts_->worker.post([parts = parts_, account, back, done = std::move(done)] {
    parts->opened().remove_all(account);
    back.post(done);
  });
}

void HistoryService::after_pending(shell::ReturnPath back, std::function<void()> done) {
  parts_->worker.post([back, done = std::move(done)] { back.post(done); });
}

std::string history_moved_aside_message(const std::string& moved_to) {
  return text::gbk("历史记录文件无法读取，已移至 ") + text::utf8_to_gbk(moved_to) + text::gbk("，并新建了历史记录。");
}

std::string history_damaged_message(int damaged) {
  if (damaged <= 0) return {};
  return text::gbk("有 ") + std::to_string(damaged) + text::gbk(" 条历史记录已损坏，已跳过");
}

}  // namespace workspace
