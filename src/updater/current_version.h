// The client's own version. Its one statement is project(... VERSION ...) in the top
// CMakeLists.txt, which also names the Linux package's version.
#pragma once

#include "build_constants.h"

namespace updater {

inline constexpr const char* current_version = build_constants::version;

}  // namespace updater
