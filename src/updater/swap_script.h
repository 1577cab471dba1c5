// The small script that puts the downloaded program file in place of the running one.
// It ends this process by its id, renames the old file aside (never deleting it first),
// renames the download into its place, puts the old file back if that fails, starts the
// program and removes the set-aside file and itself. Every name is quoted.
#pragma once

#include <string>

namespace updater {

inline constexpr const char* kDownloadFileName = "update.exe.tmp";
inline constexpr const char* kBatchScriptName = "update1.bat";
inline constexpr const char* kShellScriptName = "update1.sh";

// The Windows batch text, lines joined by CR LF, no CR LF after the last.
std::string batch_swap_script(const std::string& program_name, long process_id);

// The POSIX shell text for the program file `program_name` in `folder`; the new file gets
// the permission bits `mode` (the old file's).
std::string shell_swap_script(const std::string& folder, const std::string& program_name,
                              long process_id, unsigned mode);

// Quotes a word for the POSIX shell: '...' with each ' written as '\''.
std::string shell_quote(const std::string& word);

struct SwapLaunch {
  bool started = false;
  std::string script_path;
};

// Writes the script of this platform into `folder` (replacing one left there) and starts it
// detached, so that it outlives this process. `program_name` is the file name without folder.
// The id of this process, as the script names it.
long this_process_id();

SwapLaunch write_swap_script(const std::string& folder, const std::string& program_name,
                             long process_id);

}  // namespace updater
