#include "shell/thread_priority.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace shell {

void lower_this_thread_priority() {
#if defined(__linux__)
  // On Linux each thread has its own nice value, addressed by its thread id.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 5);
#endif
}

}  // namespace shell
