#include "updater/update_origins.h"

#include <mutex>

#include "build_constants.h"

namespace updater {
namespace {

struct Origins {
  std::mutex lock;
  std::string update_origin = build_constants::update_origin;
  std::string probe_url = build_constants::connectivity_probe;
  std::string public_key = build_constants::update_public_key;
};

Origins& origins() {
  static Origins instance;
  return instance;
}

}  // namespace

std::string update_origin() {
  std::lock_guard guard(origins().lock);
  return origins().update_origin;
}

std::string connectivity_probe_url() {
  std::lock_guard guard(origins().lock);
  return origins().probe_url;
}

std::string update_public_key() {
  std::lock_guard guard(origins().lock);
  return origins().public_key;
}

std::string manifest_url() {
  std::string origin = update_origin();
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  return origin + "/gx.txt";
}

void override_origins_for_testing(const std::string& update_origin, const std::string& probe_url) {
  std::lock_guard guard(origins().lock);
  origins().update_origin = update_origin;
  origins().probe_url = probe_url;
}

void override_public_key_for_testing(const std::string& public_key_base64) {
  std::lock_guard guard(origins().lock);
  origins().public_key = public_key_base64;
}

}  // namespace updater
