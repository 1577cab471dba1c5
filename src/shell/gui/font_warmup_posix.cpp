#include "shell/gui/font_warmup.h"

#include <fontconfig/fontconfig.h>

#include <thread>

#include "shell/thread_priority.h"

namespace shell {

// Qt's font database begins with FcInit, which does nothing once the configuration is
// loaded; fontconfig guards its set-up, so the two threads may meet safely.
void start_font_warmup() {
  std::thread([] {
    lower_this_thread_priority();
    FcInit();
  }).detach();
}

}  // namespace shell
