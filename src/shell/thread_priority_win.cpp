/*
 * On Windows, one step below normal priority for the calling thread.
 */
#include "shell/thread_priority.h"

#include <windows.h>

namespace shell {

void lower_this_thread_priority() { ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }

}  // namespace shell
