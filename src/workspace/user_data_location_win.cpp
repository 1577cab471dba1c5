/*
 * Builds the Windows path under LOCALAPPDATA, and returns empty when that variable is unset or
 * empty.
 */
#include "workspace/user_data_location.h"

#include <cstdlib>
#include <string>

namespace workspace {

std::string user_data_file(const std::string& name) {
  const char* local = std::getenv("LOCALAPPDATA");
  if (local == nullptr || local[0] == '\0') return {};
  return std::string(local) + "\\rewrite-client\\" + name;
}

}  // namespace workspace
