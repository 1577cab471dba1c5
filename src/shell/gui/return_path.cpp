#include "shell/gui/return_path.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <atomic>
#include <mutex>
#include <semaphore>

namespace shell {

namespace {

// Released when the last copy of a posted call is destroyed: after it has run, or when Qt
// discards it because its context is gone. Either way the waiting thread goes on.
struct CallDone {
  std::binary_semaphore released{0};
  std::atomic<bool> ran{false};
};

struct ReleaseOnDestruction {
  std::shared_ptr<CallDone> done;
  ~ReleaseOnDestruction() { done->released.release(); }
};

}  // namespace

// The context pointer is cleared, under the lock, as the context is destroyed. A call is
// posted while the lock is held, so the context cannot go between the check and the post;
// once posted, Qt itself discards events of an object that is destroyed.
struct ReturnPath::State {
  std::mutex lock;
  QObject* context = nullptr;
};

ReturnPath::ReturnPath(QObject* context) : state_(std::make_shared<State>()) {
  state_->context = context;
  QObject::connect(context, &QObject::destroyed, [state = state_] {
    std::lock_guard guard(state->lock);
    state->context = nullptr;
  });
}

void ReturnPath::post(std::function<void()> fn) const {
  std::lock_guard guard(state_->lock);
  if (state_->context == nullptr) return;
  QMetaObject::invokeMethod(state_->context, std::move(fn), Qt::QueuedConnection);
}

bool ReturnPath::call(const std::function<void()>& fn) const {
  auto done = std::make_shared<CallDone>();
  {
    std::unique_lock guard(state_->lock);
    QObject* context = state_->context;
    if (context == nullptr) return false;
    if (QThread::currentThread() == context->thread()) {
      guard.unlock();
      fn();
      return true;
    }
    // Posted under the lock, waited for without it: the context's thread may need the lock
    // to be destroyed meanwhile. A discarded call still releases the wait.
    std::shared_ptr<ReleaseOnDestruction> release(new ReleaseOnDestruction{done});
    QMetaObject::invokeMethod(
        context,
        [fn, release] {
          fn();
          release->done->ran.store(true);
        },
        Qt::QueuedConnection);
  }
  done->released.acquire();
  return done->ran.load();
}

bool ReturnPath::open() const {
  std::lock_guard guard(state_->lock);
  return state_->context != nullptr;
}

}  // namespace shell
