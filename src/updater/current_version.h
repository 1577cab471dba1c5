// The client's own version. Its one statement is project(... VERSION ...) in the top
// CMakeLists.txt, which also names the Linux package's version. A function defined in a
// file of its own, so that a test program can stand in as a later version by defining it.
#pragma once

namespace updater {

const char* current_version();

}  // namespace updater
