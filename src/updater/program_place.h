// The program file an update replaces: its folder and file name as the platform's file calls
// take them. On Windows they come straight from the wide calls, so a folder or program name
// with characters that GBK cannot hold (Korean, for one) reaches the download and the swap
// whole, never as "?".
#pragma once

#include <filesystem>

namespace updater {

struct ProgramPlace {
  std::filesystem::path folder;
  std::filesystem::path file_name;
};

// Where this program's own file is.
ProgramPlace own_program_place();

// The place the update check and the update window work on: this program's own, unless a
// test named another.
ProgramPlace program_place_to_update();
void override_program_place_for_testing(const ProgramPlace& place);

}  // namespace updater
