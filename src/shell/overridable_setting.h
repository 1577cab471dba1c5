// A process-wide setting with a built-in default that tests may replace: the service origin,
// the update origin, the connectivity probe, the settings file's path. Safe to read and
// override from any thread; every read gets a copy.
#pragma once

#include <mutex>
#include <utility>

namespace shell {

template <typename T>
class OverridableSetting {
 public:
  explicit OverridableSetting(T default_value) : value_(std::move(default_value)) {}
  OverridableSetting(const OverridableSetting&) = delete;
  OverridableSetting& operator=(const OverridableSetting&) = delete;

  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  // Replaces the value for the rest of the process (or until the next override).
  void override_for_testing(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }

 private:
  mutable std::mutex mutex_;
  T value_;
};

}  // namespace shell
