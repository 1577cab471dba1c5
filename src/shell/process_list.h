// The operating system's process list, behind one small interface per platform
// (process_list_posix.cpp, process_list_win.cpp).
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace shell::process_list {

using ProcessId = unsigned long;

// Walks the system's process list in its order and returns the id of the first process
// whose executable file name (without folder, at most 255 bytes) satisfies `matches`.
// 0 when none does or the list cannot be read.
ProcessId find_first(const std::function<bool(const std::string& file_name)>& matches);

// Terminates the process (Windows: exit code 0; POSIX: SIGKILL). False for id 0, or when the
// process cannot be opened or terminated.
bool terminate(ProcessId id);

// Full path of this program's executable file; empty when it cannot be found.
std::string own_executable_path();

// The same path as the platform's file calls take it: on Windows the UTF-16 of the wide call,
// with every character that GBK cannot hold.
std::filesystem::path own_executable_file();

// Ends this process at once with exit code 0: no clean-up, no flush, no destructors.
[[noreturn]] void end_this_process_now();

}  // namespace shell::process_list
