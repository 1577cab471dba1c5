// Everything the routes of one service process share.
#pragma once

#include "faults.h"
#include "manifest.h"
#include "service_state.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>

namespace refsvc {

// Shared by every route on both servers: account state, armed faults, startup settings and ports,
// the release, connection counters incremented from worker threads, and the manifest text, which
// is copied in and out under its own mutex.
struct ServiceContext {
  ServiceState state;
  Faults faults;
  bool test_mode = false;
  int https_port = 0;
  int http_port = 0;

  std::filesystem::path release_dir;
  Release release;

  std::atomic<long> https_connections{0};
  std::atomic<long> http_connections{0};

  std::string manifest() {
    std::lock_guard lock(manifest_mutex_);
    return manifest_;
  }
  void set_manifest(std::string text) {
    std::lock_guard lock(manifest_mutex_);
    manifest_ = std::move(text);
  }

 private:
  std::mutex manifest_mutex_;
  std::string manifest_;
};

}  // namespace refsvc
