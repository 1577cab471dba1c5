#include "updater/update_ending.h"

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

InstallerStart start_installer(const std::string& folder, const std::string& program_name, long process_id) {
  const SwapLaunch launch = write_swap_script(folder, program_name, process_id);
  if (launch.started) return InstallerStart{true, {}};
  return InstallerStart{false, messages::swap_failed()};
}

}  // namespace updater
