// The end of an update once the new program file is downloaded and verified: a three-second
// countdown on the window, then the replacement script, which ends this program and starts
// the new one. Plain code; the window only shows what it is told.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace updater {

inline constexpr int kCountdownSeconds = 3;
// How long the program waits for the script to end it before it ends itself.
inline constexpr std::chrono::milliseconds kInstallerGrace{5000};

// Shows the countdown caption for 3, 2 and 1 seconds left, waiting a second after each.
void count_down(const std::function<void(const std::string& caption)>& show,
                const std::function<void(std::chrono::milliseconds)>& wait);

struct InstallerStart {
  bool started = false;
  std::string message;  // GBK, for the user when !started
};

// Checks that the download in `folder` is still, byte for byte, the file that was verified
// (its SHA-256 is `verified_sha256_hex`), then writes and starts the replacement script for
// `program_name`. A download that changed in between is removed and nothing starts; so is
// one whose script could not be started.
InstallerStart start_installer(const std::filesystem::path& folder, const std::filesystem::path& program_name,
                               long process_id, const std::string& verified_sha256_hex);

// Removes what an earlier update left in `folder`: the download, the script and a kept copy
// of the program (put back first if the program file itself is missing).
void remove_update_leftovers(const std::filesystem::path& folder, const std::filesystem::path& program_name);

}  // namespace updater
