/*
 * Finishes an update once the verified download sits in the program's folder: a countdown through
 * caller-supplied show and wait functions, a second SHA-256 check of the download right before the
 * replacement script is written and started, and removal of anything an earlier update left
 * behind. The digest is compared against the hash recorded at verification, so any change to the
 * file in between stops the swap and deletes the download.
 */
#include "updater/update_ending.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "updater/download_file.h"
#include "updater/pipelined_digest.h"
#include "updater/progress_view.h"
#include "updater/swap_script.h"
#include "updater/update_messages.h"

namespace updater {

void count_down(const std::function<void(const std::string& caption)>& show,
                const std::function<void(std::chrono::milliseconds)>& wait) {
  // With kCountdownSeconds at 3, show gets the captions for 3, 2 and 1 and wait runs once after
  // each, so about three seconds pass before returning.
  for (int seconds_left = kCountdownSeconds; seconds_left >= 1; --seconds_left) {
    show(countdown_caption(seconds_left));
    wait(std::chrono::seconds(1));
  }
}

namespace {

constexpr std::size_t kReadBytes = 65536;


// The SHA-256 of the plain file at `path` (never through a link), or empty text.
std::string digest_of_download(const std::filesystem::path& path) {
  // A file that cannot be opened gives empty text, which never equals a non-empty verified hash,
  // so start_installer treats it as changed.
  std::FILE* file = open_download_for_reading(path);
  if (file == nullptr) return {};
  PipelinedSha256 digest(kReadBytes);
  std::size_t got = 0;
  while ((got = std::fread(digest.slot_to_fill(), 1, kReadBytes, file)) > 0) digest.publish(got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  const std::string hex = digest.finish_hex();
  // The digest is always finished first; a read error then yields empty text instead of a hash
  // over a partial file.
  return failed ? std::string() : hex;
}

}  // namespace

InstallerStart start_installer(const std::filesystem::path& folder, const std::filesystem::path& program_name,
                               long process_id, const std::string& verified_sha256_hex) {
  const std::filesystem::path download = folder / kDownloadFileName;
  // An empty expected hash is refused outright, since a failed read also yields empty text and the
  // two would otherwise match.
  if (verified_sha256_hex.empty() || digest_of_download(download) != verified_sha256_hex) {
    std::error_code ignored;
    std::filesystem::remove(download, ignored);
    return InstallerStart{false, messages::download_changed()};
  }
  const SwapLaunch launch = write_swap_script(folder, program_name, process_id);
  if (launch.started) return InstallerStart{true, {}};
  // Nothing will ever take it: the program ends after this message.
  std::error_code ignored;
  std::filesystem::remove(download, ignored);
  return InstallerStart{false, messages::swap_failed()};
}

void remove_update_leftovers(const std::filesystem::path& folder, const std::filesystem::path& program_name) {
  const std::filesystem::path program = folder / program_name;
  std::filesystem::path kept = program;
  kept += ".bak";
  std::error_code ignored;
  // A .bak beside a missing program file means a swap stopped after the old file was set aside;
  // renaming it back leaves a runnable program before the cleanup below.
  if (!std::filesystem::exists(program, ignored) && std::filesystem::is_regular_file(kept, ignored)) {
    std::filesystem::rename(kept, program, ignored);
  }
  for (const std::filesystem::path& leftover :
       {folder / kDownloadFileName, folder / kShellScriptName, folder / kBatchScriptName, kept}) {
    std::filesystem::remove(leftover, ignored);
  }
}

}  // namespace updater
