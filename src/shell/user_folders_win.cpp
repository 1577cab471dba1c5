/*
 * Asks the shell for the roaming or local application-data folder, converts it to GBK and appends
 * the program's subfolder; a failed lookup gives the empty string.
 */
#include "shell/user_folders.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "shell/file_names.h"
#include "shell/windows_text.h"

namespace shell {
namespace {

std::string known_folder(REFKNOWNFOLDERID id) {
  PWSTR found = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &found)) && found != nullptr) {
    folder = windows::gbk(found);
  }
  // Freed on both paths; CoTaskMemFree accepts null.
  CoTaskMemFree(found);
  return folder.empty() ? folder : in_folder(folder, "rewrite-client");
}

}  // namespace

std::string user_config_folder() { return known_folder(FOLDERID_RoamingAppData); }
std::string user_data_folder() { return known_folder(FOLDERID_LocalAppData); }

}  // namespace shell
