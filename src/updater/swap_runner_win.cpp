// Writes "update1.bat" (ASCII text) and runs it through the command interpreter with no
// window, from the program's folder, detached so that it outlives this process. The program's
// name reaches it in an environment variable, as UTF-16.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "shell/atomic_file.h"
#include "shell/windows_text.h"
#include "updater/swap_script.h"

namespace updater {
namespace {

// The system's own command interpreter, never one found through the current folder or PATH.
std::wstring command_interpreter() {
  wchar_t system_folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system_folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return L"cmd.exe";
  return std::wstring(system_folder, length) + L"\\cmd.exe";
}

}  // namespace

long this_process_id() { return static_cast<long>(GetCurrentProcessId()); }

bool swap_possible(const ProgramPlace& place) {
  return batch_swap_possible(place.folder.u16string(), place.file_name.u16string());
}

// Windows files carry no permission bits to copy; the download's bytes go to disk first.
bool prepare_download_for_swap(const std::filesystem::path& folder, const std::filesystem::path&) {
  const std::wstring download = (folder / kDownloadFileName).native();
  HANDLE file = CreateFileW(download.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  const bool flushed = FlushFileBuffers(file) != 0;
  CloseHandle(file);
  return flushed;
}

SwapLaunch write_swap_script(const std::filesystem::path& folder, const std::filesystem::path& program_name,
                             long process_id) {
  SwapLaunch launch;
  launch.script_path = folder / kBatchScriptName;
  // The update is not offered for such a place; should one get here, nothing is started.
  if (!swap_possible(ProgramPlace{folder, program_name})) return launch;
  if (!prepare_download_for_swap(folder, program_name)) return launch;
  const std::string script = batch_swap_script(process_id, batch_name_form(program_name.u16string()));
  if (!shell::replace_file_atomically(launch.script_path, script)) {
    return launch;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  const std::wstring interpreter = command_interpreter();
  std::wstring command = shell::windows::wide(batch_command_line());
  const std::wstring& working_folder = folder.native();
  // The script inherits the variable; this process ends right after, so it is not put back.
  const std::wstring variable = shell::windows::wide(kBatchProgramVariable);
  if (!SetEnvironmentVariableW(variable.c_str(), program_name.c_str())) return launch;
  if (!CreateProcessW(interpreter.c_str(), command.data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW, nullptr,
                      working_folder.c_str(), &startup, &process)) {
    SetEnvironmentVariableW(variable.c_str(), nullptr);
    return launch;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  launch.started = true;
  return launch;
}

}  // namespace updater
