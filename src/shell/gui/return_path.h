// The one way back from work on another thread to a window (or any UI object). A ReturnPath
// is made on the UI thread for a context object and may be copied to any thread. Calls sent
// along it run on the context's thread; once the context is destroyed, calls not yet run and
// calls sent later are dropped, so no caller checks whether its window still exists.
#pragma once

#include <functional>
#include <memory>

class QObject;

namespace shell {

class ReturnPath {
 public:
  // UI thread only. The path closes when `context` is destroyed.
  explicit ReturnPath(QObject* context);

  // Queues `fn` to the context's thread and returns at once.
  void post(std::function<void()> fn) const;

  // Runs `fn` on the context's thread and waits until it has run (directly when already
  // there). False, with `fn` not run, when the context is gone before it could run.
  bool call(const std::function<void()>& fn) const;

  // Whether the context still exists (a snapshot: it may go right after).
  bool open() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace shell
