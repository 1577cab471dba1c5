/*
 * Puts the drafts file under XDG_DATA_HOME when that is an absolute path, else under HOME's
 * .local/share, and returns empty when neither is absolute.
 */
#include "workspace/draft_location.h"

#include <cstdlib>
#include <string>

namespace workspace {

std::string default_draft_store_path() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && data_home[0] == '/') return std::string(data_home) + "/rewrite-client/drafts.sqlite";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + "/.local/share/rewrite-client/drafts.sqlite";
}

}  // namespace workspace
