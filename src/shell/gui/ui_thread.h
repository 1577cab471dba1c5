// Running code on the UI thread from any thread.
#pragma once

#include <functional>

namespace shell {

// Runs `fn` on the UI thread and waits for it; runs it directly when already there.
void run_on_ui_thread_blocking(const std::function<void()>& fn);
// Queues `fn` to the UI thread and returns at once.
void post_to_ui_thread(std::function<void()> fn);

}  // namespace shell
