#include "shell/user_folders.h"

#include <cstdlib>

namespace shell {
namespace {

constexpr const char* kSubfolder = "/rewrite-client";

// The XDG variable when it holds an absolute path, else the fallback under $HOME.
std::string xdg_folder(const char* variable, const char* under_home) {
  const char* set = std::getenv(variable);
  if (set != nullptr && set[0] == '/') return std::string(set) + kSubfolder;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + under_home + kSubfolder;
}

}  // namespace

std::string user_config_folder() { return xdg_folder("XDG_CONFIG_HOME", "/.config"); }
std::string user_data_folder() { return xdg_folder("XDG_DATA_HOME", "/.local/share"); }

}  // namespace shell
