// The windowed program around its first window: application object, font, clean-up
// registration, message loop and the end of the process.
#pragma once

#include <functional>

namespace shell {

// Creates the application with the look of apply_application_look (the icon from the first
// turn of an event loop on), registers the end-of-program clean-up, calls
// `open_first_window` and runs the message loop. The loop ends when the last window closes;
// then the clean-up runs once and the process ends at once with exit code 0 (a worker still
// inside a request is not waited for). Does not return.
[[noreturn]] void run_application(int& argc, char** argv, const std::function<void()>& open_first_window);

// The application-wide look of every window: the CJK font (12 px) and the program icon.
// Window tests call it too, so they lay out text as the program does.
void apply_application_look();

}  // namespace shell
