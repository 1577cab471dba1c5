// The window's way to its drafts: every save goes to the store's own thread, so the UI
// thread never waits for the disk or for another process holding the file. A save that
// finds the file busy or cannot be written stays pending and is tried again every
// retry period until it is written; a newer text for the same account replaces a pending
// older one, and the store keeps an older text from replacing a newer one on disk.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "workspace/draft_store.h"

namespace workspace {

// What the saver tells its owner, on the saver's own thread.
struct DraftEvent {
  enum class Kind {
    Saved,       // every pending change is on disk; `article` is the last article written, if any
    Failed,      // the pending changes cannot be written for now; `message` says why
    MovedAside,  // the file was unusable: moved to `moved_to`, a fresh one started
  };
  Kind kind = Kind::Saved;
  std::string account;
  std::optional<std::string> article;  // GBK
  std::string message;                 // GBK
  std::string moved_to;
};

class DraftSaver {
 public:
  using Listener = std::function<void(const DraftEvent&)>;

  struct Timing {
    int busy_timeout_ms = 500;  // how long one attempt waits for another process's lock
    int retry_ms = 1000;        // between attempts that found the file busy or refused
    int final_wait_ms = 3000;   // how long the destructor waits out a busy file
  };

  DraftSaver(std::string path, Listener listener);
  DraftSaver(std::string path, Listener listener, Timing timing);
  // Tries what is still pending once more, and while the file is busy for up to
  // final_wait_ms, then stops the thread.
  ~DraftSaver();
  DraftSaver(const DraftSaver&) = delete;
  DraftSaver& operator=(const DraftSaver&) = delete;

  // Taken now (the stamp that decides which text is newer), written on the saver's thread.
  void save_article(const std::string& account, const std::string& article);
  void save_result(const std::string& account, const std::string& before, const std::string& after);

  // The account's draft as it will be once every pending change is written: what the file
  // holds with the pending changes laid over it. Waits for the store (one attempt).
  std::optional<Draft> load(const std::string& account);

  // Blocks until nothing is pending, an attempt begun after the call was refused (not
  // merely busy), or `timeout_ms` has passed; true when nothing is pending.
  bool wait_until_saved(int timeout_ms);

  const std::string& path() const { return path_; }

 private:
  void run();
  void merge(DraftChange change);
  void report(const DraftEvent& event);

  std::string path_;
  Listener listener_;
  Timing timing_;
  DraftStore store_;       // used on the thread, or under store_lock_ by load()
  std::mutex store_lock_;  // one user of the store at a time

  std::mutex lock_;  // guards what follows
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::map<std::string, DraftChange> pending_;  // per account, the newest of each part
  bool writing_ = false;                        // a batch taken from pending_ is being written
  long long attempts_ = 0;                      // writes tried so far
  bool last_refused_ = false;                   // the last one failed for another reason than busy
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace workspace
