#include "shell/program_end.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "shell/process_list.h"
#include "shell/text.h"

namespace shell {
namespace {

constexpr size_t kMaxFileNameBytes = 255;

struct CleanupState {
  // Recursive so that a clean-up which itself ends the program does not deadlock; a second
  // thread waits until the first has finished the clean-up.
  std::recursive_mutex mutex;
  std::function<void()> cleanup;
  bool registered = false;
  std::atomic<bool> ran{false};
};

// Never destroyed: it must outlive every thread that may still end the program.
CleanupState& cleanup_state() {
  static CleanupState* const state = new CleanupState;
  return *state;
}

std::string after_last_separator(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

void register_cleanup(std::function<void()> cleanup) {
  CleanupState& state = cleanup_state();
  std::lock_guard lock(state.mutex);
  if (state.registered) return;
  state.registered = true;
  state.cleanup = std::move(cleanup);
}

void run_cleanup_once() {
  CleanupState& state = cleanup_state();
  std::lock_guard lock(state.mutex);
  if (state.ran.exchange(true)) return;
  std::function<void()> cleanup = std::move(state.cleanup);
  if (cleanup) cleanup();
}

bool cleanup_has_run() { return cleanup_state().ran.load(); }

void end_program() {
  run_cleanup_once();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // No static destructors: a worker thread may still be inside a request.
  std::_Exit(0);
}

bool terminate_process_by_name(const std::string& name, bool name_given, bool case_sensitive) {
  const std::string wanted = name_given ? name : own_executable_name();
  const std::string wanted_folded = case_sensitive ? wanted : text::ascii_lower(wanted);
  const process_list::ProcessId id = process_list::find_first([&](const std::string& file_name) {
    const std::string listed = file_name.substr(0, kMaxFileNameBytes);
    return case_sensitive ? listed == wanted : text::ascii_lower(listed) == wanted_folded;
  });
  return process_list::terminate(id);
}

void force_exit() { process_list::end_this_process_now(); }

std::string own_executable_name() { return after_last_separator(process_list::own_executable_path()); }

std::string program_folder() {
  const std::string path = process_list::own_executable_path();
  const size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos) return {};
  if (cut == 0) return path.substr(0, 1);  // a program directly in the root folder
  return path.substr(0, cut);
}

}  // namespace shell
