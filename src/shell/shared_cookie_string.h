// A cookie string shared between threads. Every read and write takes its lock, so an
// unlocked access cannot be written: the request copies a snapshot into its Cookie header,
// and after the reply one indivisible merge folds the reply's cookies in.
#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace shell {

class SharedCookieString {
 public:
  SharedCookieString() = default;
  explicit SharedCookieString(std::string initial) : value_(std::move(initial)) {}
  SharedCookieString(const SharedCookieString&) = delete;
  SharedCookieString& operator=(const SharedCookieString&) = delete;

  std::string snapshot() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  void assign(std::string value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }

  // Runs `update` on the current value under the lock: read, change and store in one step.
  template <typename Update>
  auto update(Update&& update_fn) {
    std::lock_guard lock(mutex_);
    return update_fn(value_);
  }

 private:
  mutable std::mutex mutex_;
  std::string value_;
};

}  // namespace shell
