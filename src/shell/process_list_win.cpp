// The process list from a Toolhelp snapshot. Names come from the wide calls and become GBK
// text like every other name of the program.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <tlhelp32.h>

#include <vector>

#include "shell/process_list.h"
#include "shell/windows_text.h"

namespace shell::process_list {

ProcessId find_first(const std::function<bool(const std::string& file_name)>& matches) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  ProcessId found = 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (matches(windows::gbk(entry.szExeFile))) {
      found = entry.th32ProcessID;
      break;
    }
  }
  CloseHandle(snapshot);
  return found;
}

bool terminate(ProcessId id) {
  if (id == 0) return false;
  const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) return false;
  const bool terminated = TerminateProcess(process, 0) != FALSE;
  CloseHandle(process);
  return terminated;
}

std::filesystem::path own_executable_file() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

std::string own_executable_path() { return windows::gbk(own_executable_file().native()); }

void end_this_process_now() {
  TerminateProcess(GetCurrentProcess(), 0);
  ExitProcess(0);  // not reached; keeps the function from returning
}

}  // namespace shell::process_list
