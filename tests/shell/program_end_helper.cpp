// A small program for the program-end tests: it ends itself in the way its first argument
// names and leaves traces the test reads back (a marker file, its standard output).
//   program_end_helper MODE MARKER_FILE [NAME exact|any]
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "shell/program_end.h"

namespace {

std::string marker_path;

void append_marker(const std::string& line) {
  std::ofstream(marker_path, std::ios::app) << line << '\n';
}

[[noreturn]] void wait_forever() {
  for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: program_end_helper MODE MARKER_FILE [NAME exact|any]\n";
    return 2;
  }
  const std::string mode = argv[1];
  marker_path = argv[2];
  shell::register_cleanup([] { append_marker("cleanup"); });
  shell::register_cleanup([] { append_marker("second registration"); });  // must be ignored

  if (mode == "end-program") {
    // Several threads end the program at once while the main thread is busy elsewhere.
    std::fputs("flushed", stdout);  // stays in the buffer unless the end flushes it
    std::vector<std::thread> enders;
    for (int i = 0; i < 4; ++i) enders.emplace_back([] { shell::end_program(); });
    wait_forever();
  }
  if (mode == "cleanup-then-end") {
    shell::run_cleanup_once();
    shell::run_cleanup_once();
    std::cout << (shell::cleanup_has_run() ? "ran" : "not run");
    shell::end_program();
  }
  if (mode == "force-exit") {
    std::fputs("lost", stdout);
    shell::force_exit();
  }
  if (mode == "terminate-own" || mode == "terminate-name") {
    const bool terminated = mode == "terminate-own"
                                ? shell::terminate_process_by_name()
                                : shell::terminate_process_by_name(argc > 3 ? argv[3] : "", true,
                                                                   argc > 4 && std::string(argv[4]) == "exact");
    append_marker(std::string("returned ") + (terminated ? "true" : "false"));
    return 3;
  }
  if (mode == "wait") {
    std::cout << "ready" << std::endl;
    wait_forever();
  }
  if (mode == "describe") {
    std::string line;
    std::getline(std::cin, line);  // the test may move the program file away first
    std::cout << shell::own_executable_name() << '\n' << shell::program_folder() << std::endl;
    return 0;
  }
  std::cerr << "unknown mode " << mode << '\n';
  return 2;
}
