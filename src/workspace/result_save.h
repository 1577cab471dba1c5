// Where the save button's file goes and what the writer is told when it cannot go there.
// The writing itself is shell::save_user_file (links followed, permissions kept, the file
// replaced whole); this adds the name rule of a text file and the messages.
#pragma once

#include <filesystem>
#include <string>

#include "shell/user_file_save.h"

namespace workspace {

// The chosen name with ".txt" added when its last part has no extension.
std::filesystem::path result_file_path(const std::filesystem::path& chosen);

// Writes `bytes` to result_file_path(chosen).
shell::SaveResult save_result_file(const std::filesystem::path& chosen, const std::string& bytes);

// What the writer is told when the save did not happen (GBK); empty for a saved file.
std::string save_failure_message(shell::SaveOutcome outcome);

}  // namespace workspace
