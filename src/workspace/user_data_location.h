// Where the client keeps the writer's own files (drafts, history): the platform's user data
// folder (shell/user_folders.h), never beside the program.
#pragma once

#include <string>

namespace workspace {

// "$XDG_DATA_HOME/rewrite-client/<name>" or "~/.local/share/rewrite-client/<name>";
// "%LOCALAPPDATA%\rewrite-client\<name>" on Windows. Empty when the platform names no such folder.
std::string user_data_file(const std::string& name);

}  // namespace workspace
