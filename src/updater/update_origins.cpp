/*
 * Keeps the update origin and probe address in function-local settings that start from build
 * constants and can be overridden by tests; the manifest address is derived from the origin each
 * time it is asked for.
 */
#include "updater/update_origins.h"

#include "build_constants.h"
#include "shell/overridable_setting.h"

namespace updater {
namespace {

using Setting = shell::OverridableSetting<std::string>;

Setting& update_origin_setting() {
  // Built on first use and shared by every later call, so an override lasts for the rest of the
  // process.
  static Setting setting{build_constants::update_origin};
  return setting;
}

Setting& probe_setting() {
  static Setting setting{build_constants::connectivity_probe};
  return setting;
}

}  // namespace

std::string update_origin() { return update_origin_setting().get(); }

std::string connectivity_probe_url() { return probe_setting().get(); }

std::string update_public_key() { return build_constants::update_public_key; }

std::string manifest_url() {
  std::string origin = update_origin();
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  return origin + "/gx.txt";
}

void override_origins_for_testing(const std::string& update_origin, const std::string& probe_url) {
  update_origin_setting().override_for_testing(update_origin);
  probe_setting().override_for_testing(probe_url);
}

}  // namespace updater
