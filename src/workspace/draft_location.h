// The platform's user data folder for drafts; one file per platform picks it.
#pragma once

#include <string>

namespace workspace {

// Empty when the platform names no such folder.
std::string default_draft_store_path();

}  // namespace workspace
