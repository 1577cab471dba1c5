#include "workspace/draft_saver.h"

#include <chrono>
#include <exception>
#include <utility>
#include <vector>

namespace workspace {

namespace {

// Lays `older` under `newer` for the same account: each part the newer change has wins.
DraftChange layered(DraftChange older, const DraftChange& newer) {
  if (newer.article) older.article = newer.article;
  if (newer.result) older.result = newer.result;
  if (newer.article && newer.article->empty() && !newer.result) older.result.reset();
  if (newer.taken_ms > older.taken_ms) older.taken_ms = newer.taken_ms;
  return older;
}

}  // namespace

DraftSaver::DraftSaver(std::string path, Listener listener) : DraftSaver(std::move(path), std::move(listener), Timing{}) {}

DraftSaver::DraftSaver(std::string path, Listener listener, Timing timing)
    : path_(path), listener_(std::move(listener)), timing_(timing), store_(std::move(path), timing.busy_timeout_ms) {
  thread_ = std::thread([this] { run(); });
}

DraftSaver::~DraftSaver() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void DraftSaver::save_article(const std::string& account, const std::string& article) {
  merge(DraftChange{account, draft_clock_ms(), article, std::nullopt});
}

void DraftSaver::save_result(const std::string& account, const std::string& before, const std::string& after) {
  merge(DraftChange{account, draft_clock_ms(), std::nullopt, std::make_pair(before, after)});
}

void DraftSaver::merge(DraftChange change) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = pending_.find(change.account);
    if (found == pending_.end()) {
      pending_.emplace(change.account, std::move(change));
    } else {
      found->second = layered(std::move(found->second), change);
    }
  }
  wake_.notify_all();
}

std::optional<Draft> DraftSaver::load(const std::string& account) {
  std::unique_lock<std::mutex> hold(lock_);
  // The thread touches the store only while writing_; holding the lock keeps it from starting.
  idle_.wait(hold, [this] { return !writing_; });
  std::optional<Draft> draft = store_.load(account);
  const std::string moved = store_.take_moved_aside();
  if (const auto found = pending_.find(account); found != pending_.end()) {
    const DraftChange& change = found->second;
    if (change.article && change.article->empty()) draft.reset();
    if (change.article && !change.article->empty()) {
      if (!draft) draft = Draft{};
      draft->article = *change.article;
    }
    if (change.result) {
      if (!draft) draft = Draft{};
      draft->before = change.result->first;
      draft->after = change.result->second;
    }
  }
  hold.unlock();
  if (!moved.empty()) report(DraftEvent{DraftEvent::Kind::MovedAside, {}, std::nullopt, {}, moved});
  return draft;
}

bool DraftSaver::wait_until_saved(int timeout_ms) {
  std::unique_lock<std::mutex> hold(lock_);
  // An attempt under way when called may have taken its texts before the newest came in.
  const long long first_counted = attempts_ + (writing_ ? 2 : 1);
  idle_.wait_for(hold, std::chrono::milliseconds(timeout_ms), [&] {
    return (pending_.empty() && !writing_) || (last_refused_ && attempts_ >= first_counted);
  });
  return pending_.empty() && !writing_;
}

void DraftSaver::report(const DraftEvent& event) {
  if (!listener_) return;
  try {
    listener_(event);
  } catch (const std::exception&) {
    // A listener's failure is its own; the saving goes on.
  }
}

void DraftSaver::run() {
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> give_up;  // set once stopping: how long pending saves are still tried
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    wake_.wait(hold, [this] { return stopping_ || !pending_.empty(); });
    if (stopping_ && !give_up) give_up = Clock::now() + std::chrono::milliseconds(timing_.final_wait_ms);
    if (pending_.empty()) break;
    std::map<std::string, DraftChange> batch;
    batch.swap(pending_);
    writing_ = true;
    hold.unlock();

    std::vector<DraftChange> changes;
    changes.reserve(batch.size());
    for (const auto& [account, change] : batch) changes.push_back(change);
    int error = 0;
    const DraftWrite outcome = store_.write(changes.data(), changes.size(), error);
    const std::string moved = store_.take_moved_aside();
    if (!moved.empty()) report(DraftEvent{DraftEvent::Kind::MovedAside, {}, std::nullopt, {}, moved});

    hold.lock();
    writing_ = false;
    ++attempts_;
    last_refused_ = outcome == DraftWrite::Failed;
    if (outcome == DraftWrite::Written) {
      hold.unlock();
      for (const DraftChange& change : changes) {
        report(DraftEvent{DraftEvent::Kind::Saved, change.account, change.article, {}, {}});
      }
      hold.lock();
      idle_.notify_all();
      continue;
    }
    // Not written: back under whatever newer came in meanwhile, tried again after a while.
    for (auto& [account, change] : batch) {
      const auto found = pending_.find(account);
      if (found == pending_.end()) {
        pending_.emplace(account, std::move(change));
      } else {
        found->second = layered(std::move(change), found->second);
      }
    }
    idle_.notify_all();
    if (outcome == DraftWrite::Failed) {
      hold.unlock();
      report(DraftEvent{DraftEvent::Kind::Failed, {}, std::nullopt, draft_failure_message(error), {}});
      hold.lock();
    }
    // At the end a busy file is waited for a while; one that refuses the save is not.
    if (give_up && (outcome == DraftWrite::Failed || Clock::now() >= *give_up)) break;
    auto next = Clock::now() + std::chrono::milliseconds(timing_.retry_ms);
    if (give_up && *give_up < next) next = *give_up;
    // Woken early by a newer save or by the end; otherwise the retry period passes.
    wake_.wait_until(hold, next, [this, &give_up] { return stopping_ && !give_up; });
  }
}

}  // namespace workspace
