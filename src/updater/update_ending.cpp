#include "updater/update_ending.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "shell/file_names.h"
#include "updater/download_file.h"
#include "updater/pipelined_digest.h"
#include "updater/progress_view.h"
#include "updater/swap_script.h"
#include "updater/update_messages.h"

namespace updater {

void count_down(const std::function<void(const std::string& caption)>& show,
                const std::function<void(std::chrono::milliseconds)>& wait) {
  for (int seconds_left = kCountdownSeconds; seconds_left >= 1; --seconds_left) {
    show(countdown_caption(seconds_left));
    wait(std::chrono::seconds(1));
  }
}

namespace {

constexpr std::size_t kReadBytes = 65536;


// The SHA-256 of the plain file at `path` (never through a link), or empty text.
std::string digest_of_download(const std::string& path) {
  std::FILE* file = open_download_for_reading(path);
  if (file == nullptr) return {};
  PipelinedSha256 digest(kReadBytes);
  std::size_t got = 0;
  while ((got = std::fread(digest.slot_to_fill(), 1, kReadBytes, file)) > 0) digest.publish(got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  const std::string hex = digest.finish_hex();
  return failed ? std::string() : hex;
}

}  // namespace

InstallerStart start_installer(const std::string& folder, const std::string& program_name, long process_id,
                               const std::string& verified_sha256_hex) {
  const std::string download = shell::in_folder(folder, kDownloadFileName);
  if (verified_sha256_hex.empty() || digest_of_download(download) != verified_sha256_hex) {
    shell::remove_file(download);
    return InstallerStart{false, messages::download_changed()};
  }
  const SwapLaunch launch = write_swap_script(folder, program_name, process_id);
  if (launch.started) return InstallerStart{true, {}};
  return InstallerStart{false, messages::swap_failed()};
}

void remove_update_leftovers(const std::string& folder, const std::string& program_name) {
  const std::string program = shell::in_folder(folder, program_name);
  const std::string kept = program + ".bak";
  std::error_code ignored;
  if (!std::filesystem::exists(shell::native_path(program), ignored) &&
      std::filesystem::is_regular_file(shell::native_path(kept), ignored)) {
    std::filesystem::rename(shell::native_path(kept), shell::native_path(program), ignored);
  }
  for (const std::string& leftover : {shell::in_folder(folder, kDownloadFileName), shell::in_folder(folder, kShellScriptName),
                                      shell::in_folder(folder, kBatchScriptName), kept}) {
    std::filesystem::remove(shell::native_path(leftover), ignored);
  }
}

}  // namespace updater
