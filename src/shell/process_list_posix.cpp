// The process list from /proc. A process's file name is the base name of its executable
// (/proc/PID/exe), not its "comm", which the kernel cuts at 15 bytes.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "shell/process_list.h"

namespace shell::process_list {
namespace {

constexpr std::string_view kDeletedSuffix = " (deleted)";
constexpr size_t kCommBytes = 15;

// The target of a /proc link; empty on failure, with errno telling why.
std::string read_link(const std::string& link) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(length));
    buffer.resize(buffer.size() * 2);
  }
}

// The kernel appends " (deleted)" when the program file was removed or replaced after start.
std::string without_deleted_suffix(std::string path) {
  if (path.size() >= kDeletedSuffix.size() &&
      path.compare(path.size() - kDeletedSuffix.size(), kDeletedSuffix.size(), kDeletedSuffix) == 0) {
    path.resize(path.size() - kDeletedSuffix.size());
  }
  return path;
}

std::string base_name(const std::string& path) {
  const size_t cut = path.rfind('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::vector<ProcessId> ascending_process_ids() {
  std::vector<ProcessId> ids;
  std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
  if (!proc) return ids;
  while (const dirent* entry = ::readdir(proc.get())) {
    const std::string_view entry_name = entry->d_name;
    if (entry_name.empty() || !std::all_of(entry_name.begin(), entry_name.end(),
                                           [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    ids.push_back(std::strtoul(entry->d_name, nullptr, 10));
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The executable's file name; for another user's process, whose exe link we may not read,
// its comm when that is short enough not to have been cut. Empty for kernel threads and
// processes that have ended.
std::string file_name_of(ProcessId id) {
  const std::string folder = "/proc/" + std::to_string(id);
  const std::string exe = read_link(folder + "/exe");
  if (!exe.empty()) return base_name(without_deleted_suffix(exe));
  if (errno != EACCES && errno != EPERM) return {};
  std::ifstream comm_file(folder + "/comm");
  std::string comm;
  if (!std::getline(comm_file, comm) || comm.size() >= kCommBytes) return {};
  return comm;
}

}  // namespace

ProcessId find_first(const std::function<bool(const std::string& file_name)>& matches) {
  for (const ProcessId id : ascending_process_ids()) {
    const std::string file_name = file_name_of(id);
    if (!file_name.empty() && matches(file_name)) return id;
  }
  return 0;
}

bool terminate(ProcessId id) {
  if (id == 0) return false;
  return ::kill(static_cast<pid_t>(id), SIGKILL) == 0;
}

std::string own_executable_path() { return without_deleted_suffix(read_link("/proc/self/exe")); }

std::filesystem::path own_executable_file() { return own_executable_path(); }

void end_this_process_now() { ::_exit(0); }

}  // namespace shell::process_list
