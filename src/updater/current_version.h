// The client's own version: the only statement of it in the program.
#pragma once

namespace updater {

inline constexpr const char* current_version = "2.3";

}  // namespace updater
