// Running code on the UI thread from any thread, for work that belongs to no window (the
// message box, the browser). Both go along the application's own return path.
#pragma once

#include <functional>

namespace shell {

// Runs `fn` on the UI thread and waits for it; runs it directly when already there or when
// there is no application.
void run_on_ui_thread_blocking(const std::function<void()>& fn);
// Queues `fn` to the UI thread and returns at once (runs it directly without an application).
void post_to_ui_thread(std::function<void()> fn);

}  // namespace shell
