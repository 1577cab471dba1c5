/*
 * Builds the POSIX path under XDG_DATA_HOME when that variable is absolute. Otherwise it uses
 * HOME/.local/share, and returns empty when HOME is unset or not absolute.
 */
#include "workspace/user_data_location.h"

#include <cstdlib>
#include <string>

namespace workspace {

std::string user_data_file(const std::string& name) {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && data_home[0] == '/') return std::string(data_home) + "/rewrite-client/" + name;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + "/.local/share/rewrite-client/" + name;
}

}  // namespace workspace
