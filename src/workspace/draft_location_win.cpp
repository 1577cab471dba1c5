/*
 * Puts the drafts file under LOCALAPPDATA, or returns empty when that variable is unset or empty.
 */
#include "workspace/draft_location.h"

#include <cstdlib>
#include <string>

namespace workspace {

std::string default_draft_store_path() {
  const char* local = std::getenv("LOCALAPPDATA");
  if (local == nullptr || local[0] == '\0') return {};
  return std::string(local) + "\\rewrite-client\\drafts.sqlite";
}

}  // namespace workspace
