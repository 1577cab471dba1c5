// The end of an update once the new program file is downloaded and verified: a three-second
// countdown on the window, then the replacement script, which ends this program and starts
// the new one. Plain code; the window only shows what it is told.
#pragma once

#include <chrono>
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

// Writes and starts the replacement script for `program_name` in `folder`.
InstallerStart start_installer(const std::string& folder, const std::string& program_name, long process_id);

}  // namespace updater
