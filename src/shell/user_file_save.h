// Saving a file the user chose in a save dialog, as the dialog promises: a link is followed
// and the file it leads to is written; a file the user may not write is left as it is and
// the answer says so; the bytes replace the file whole (a temporary file beside it, then a
// rename), and a new file gets the mode the user's other new files get.
#pragma once

#include <filesystem>
#include <string>

namespace shell {

enum class SaveOutcome {
  Saved,
  NotPermitted,   // the file (or its folder) may not be written by this user; nothing changed
  NameTooLong,    // the name, or the whole path, is longer than the file system takes
  NoSuchFolder,   // the folder it would go in is not there
  Failed,         // anything else: a full disk, a folder where the file would be, ...
};

struct SaveResult {
  SaveOutcome outcome = SaveOutcome::Failed;
  std::filesystem::path written;  // the file written: the link's target for a link; set when Saved
  bool saved() const { return outcome == SaveOutcome::Saved; }
};

// Writes `bytes` as the whole content of the file at `path` (a path as the platform's file
// calls take it). An existing file keeps its permission bits (and, where the system lets
// this user keep them, its owner and group).
SaveResult save_user_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace shell
