// The small script that puts the downloaded program file in place of the running one: a
// batch script on Windows, a shell script elsewhere. It ends this process by its id, keeps a
// copy of the old file, puts the download in place of the program file with one move (on
// POSIX systems the download already has the old mode and is on disk), starts the program
// and removes the copy and itself. The program file is never missing or half written,
// wherever the script is cut. The shell script quotes every name; the batch script names the
// program only through an environment variable, expanded in a form chosen for that name
// (swap_names.h), so the program's name is never written into it.
#pragma once

#include <filesystem>
#include <string>

#include "updater/swap_names.h"

namespace updater {

inline constexpr const char* kDownloadFileName = "update.exe.tmp";
inline constexpr const char* kBatchScriptName = "update1.bat";
inline constexpr const char* kShellScriptName = "update1.sh";

// The Windows batch text, lines joined by CR LF, no CR LF after the last. It names the program
// file by the environment variable below, which the starter sets to the file name, expanded in
// `form` (batch_name_form of that name); empty for BatchNameForm::None.
inline constexpr const char* kBatchProgramVariable = "REWRITE_SWAP_PROGRAM";
std::string batch_swap_script(long process_id, BatchNameForm form);

// The command line that runs the batch script from the program's folder.
std::string batch_command_line();

// Each step of the POSIX script starts with a comment line beginning with this text.
inline constexpr const char* kSwapStepMarker = "# step: ";

// The POSIX shell text for the program file `program_name` in `folder`.
std::string shell_swap_script(const std::string& folder, const std::string& program_name, long process_id);

// Readies the download in `folder` for the swap: the old program's permission bits, and its
// bytes and metadata flushed to disk. False when there is a download that cannot be readied.
bool prepare_download_for_swap(const std::filesystem::path& folder, const std::filesystem::path& program_name);

// Quotes a word for the POSIX shell: '...' with each ' written as '\''.
std::string shell_quote(const std::string& word);

struct SwapLaunch {
  bool started = false;
  std::filesystem::path script_path;
};

// The id of this process, as the script names it.
long this_process_id();

// Writes the script of this platform into `folder` (replacing one left there) and starts it
// detached, so that it outlives this process. `program_name` is the file name without folder.
SwapLaunch write_swap_script(const std::filesystem::path& folder, const std::filesystem::path& program_name,
                             long process_id);

}  // namespace updater
