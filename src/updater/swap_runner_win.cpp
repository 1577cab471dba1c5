// Writes "update1.bat" (GBK text) and runs it through the command interpreter with its
// window hidden, from the program's folder.
#include <windows.h>

#include <fstream>

#include "updater/swap_script.h"

namespace updater {

long this_process_id() { return static_cast<long>(GetCurrentProcessId()); }

// Windows files carry no permission bits to copy; the download's bytes go to disk first.
bool prepare_download_for_swap(const std::string& folder, const std::string&) {
  const std::string download = folder + "\\" + kDownloadFileName;
  HANDLE file = CreateFileA(download.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  const bool flushed = FlushFileBuffers(file) != 0;
  CloseHandle(file);
  return flushed;
}

SwapLaunch write_swap_script(const std::string& folder, const std::string& program_name,
                             long process_id) {
  SwapLaunch launch;
  launch.script_path = folder + "\\" + kBatchScriptName;
  if (!prepare_download_for_swap(folder, program_name)) return launch;
  {
    std::ofstream out(launch.script_path, std::ios::binary | std::ios::trunc);
    out << batch_swap_script(program_name, process_id);
    out.flush();
    if (!out) return launch;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  std::string command = "cmd.exe /c \"" + launch.script_path + "\"";
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW, nullptr, folder.c_str(), &startup,
                      &process)) {
    return launch;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  launch.started = true;
  return launch;
}

}  // namespace updater
