// What the program does at its start before any window: the command line, the log, and the
// rule of one copy per user.
#pragma once

#include <functional>
#include <memory>

#include "shell/single_instance.h"

namespace app {

// Before the application object exists: --help and --version print their text and end the
// process, an option the program does not know prints the usage and ends it with exit code
// 2; otherwise the log is opened and its first line written. Whether --new-instance was given.
bool start_program(int argc, char** argv);

// The copy claims its name: a later copy of the same program asks the running one to come to
// the front and ends here, before it has sent anything (unless `new_instance`: none is
// claimed). `show_requested` runs on a thread of its own when a later copy asks.
std::unique_ptr<shell::FirstInstance> claim_program_instance(bool new_instance, std::function<void()> show_requested);

}  // namespace app
