/*
 * Names the program file an update replaces: this process's executable, split into folder and file
 * name, unless a test set another.
 */
#include "updater/program_place.h"

#include "shell/overridable_setting.h"
#include "shell/process_list.h"

namespace updater {
namespace {

// Empty: this program's own place.
shell::OverridableSetting<ProgramPlace>& place_override() {
  static shell::OverridableSetting<ProgramPlace> setting{ProgramPlace{}};
  return setting;
}

}  // namespace

ProgramPlace own_program_place() {
  const std::filesystem::path file = shell::process_list::own_executable_file();
  return ProgramPlace{file.parent_path(), file.filename()};
}

ProgramPlace program_place_to_update() {
  const ProgramPlace place = place_override().get();
  // Only an empty file name falls back, whatever folder the override holds.
  return place.file_name.empty() ? own_program_place() : place;
}

void override_program_place_for_testing(const ProgramPlace& place) { place_override().override_for_testing(place); }

}  // namespace updater
