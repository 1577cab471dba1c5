// Plays the running client for the batch swap test. Built twice, as the old and the new
// program (STAND_IN_VERSION). Started with "update", it starts the real swap script for its
// own file and waits to be ended by it; started with "wait", it only waits; started with no
// argument (as the script starts the new program), it notes that it ran and ends. With "end"
// or "force" it ends through the program's orderly end or its forced exit, with a clean-up
// registered that notes "cleanup".
// Each start appends "<version> <argument>" to "marker.txt" in its own folder. Its folder and
// name come from the wide calls, as the client's update takes them.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "shell/program_end.h"
#include "updater/program_place.h"
#include "updater/swap_script.h"

#ifndef STAND_IN_VERSION
#error "STAND_IN_VERSION names the version this build plays"
#endif

namespace {

void note(const std::string& what) {
  const std::filesystem::path marker = updater::own_program_place().folder / L"marker.txt";
  if (std::FILE* file = _wfopen(marker.c_str(), L"ab")) {
    const std::string line = std::string(STAND_IN_VERSION) + " " + what + "\n";
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string argument = argc > 1 ? argv[1] : "plain";
  note(argument);
  if (argument == "update") {
    const updater::ProgramPlace place = updater::own_program_place();
    const updater::SwapLaunch launch =
        updater::write_swap_script(place.folder, place.file_name, updater::this_process_id());
    note(launch.started ? "script-started" : "script-failed");
    if (!launch.started) return 1;
  }
  if (argument == "end" || argument == "force") {
    shell::register_cleanup([] { note("cleanup"); });
    if (argument == "end") shell::end_program();
    shell::force_exit();
  }
  if (argument == "update" || argument == "wait") {
    Sleep(60 * 1000);  // the script ends this process long before
    note("not-ended");
    return 2;
  }
  return 0;
}
