/*
 * Each GBK name is decoded to UTF-16 for the wide calls, and SQLite gets that UTF-16 re-encoded as
 * UTF-8.
 */
#include "shell/file_names.h"

#include "shell/windows_text.h"

namespace shell {

std::filesystem::path native_path(const std::string& name) { return std::filesystem::path(windows::wide(name)); }

std::string name_of(const std::filesystem::path& path) { return windows::gbk(path.native()); }

std::string sqlite_file_name(const std::string& name) { return windows::utf8(windows::wide(name)); }

std::FILE* open_c_file(const std::string& name, const char* mode) {
  // The mode is widened too, because _wfopen takes both arguments as wide text.
  return _wfopen(native_path(name).c_str(), windows::wide(mode).c_str());
}

std::string in_folder(const std::string& folder, const std::string& name) {
  // Either separator counts as an ending, so "C:/data/" is not given a second one.
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + "\\" + name;
}

}  // namespace shell
