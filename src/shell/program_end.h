// The two ways the program ends: the orderly end with its clean-up, and the forced exit.
#pragma once

#include <functional>
#include <string>

namespace shell {

// Registers the end-of-program clean-up. Only the first registration counts.
void register_cleanup(std::function<void()> cleanup);

// Runs the clean-up if it has not run yet; it runs at most once per process.
void run_cleanup_once();

// Whether the clean-up has run (for tests).
bool cleanup_has_run();

// Orderly end: clean-up once, then the process ends with exit code 0 at once (no static
// destructors racing worker threads that may still be inside a request).
[[noreturn]] void end_program();

// Ends the first process of the system's process list whose executable file name equals
// `name` (the program's own file name when !name_given). Case-insensitive comparison folds
// ASCII letters only. True when a process was terminated. The list is walked in its own
// order (ascending process ids on Linux); Windows ends the process with exit code 0, POSIX
// with SIGKILL, so there its parent sees a kill by signal rather than a code.
bool terminate_process_by_name(const std::string& name = {}, bool name_given = false,
                               bool case_sensitive = false);

// Forced exit: ends this process itself, by its own process id, at once with exit code 0:
// no clean-up, no flush of buffered output, no destructors. Unlike a walk by file name it
// can never end another copy of the program and leave this one running.
[[noreturn]] void force_exit();

// The program's own executable file name, without folder (as the process list reports it).
std::string own_executable_name();

// Absolute path of the folder that holds the program file, without a trailing separator.
std::string program_folder();

}  // namespace shell
