/*
 * POSIX names pass through as their own bytes, with no conversion from GBK.
 */
#include "shell/file_names.h"

namespace shell {

std::filesystem::path native_path(const std::string& name) { return std::filesystem::path(name); }

std::string name_of(const std::filesystem::path& path) { return path.native(); }

std::string sqlite_file_name(const std::string& name) { return name; }

std::FILE* open_c_file(const std::string& name, const char* mode) { return std::fopen(name.c_str(), mode); }

std::string in_folder(const std::string& folder, const std::string& name) {
  // A folder that is empty or already ends in a slash takes the name directly, so "" and "a/"
  // never gain a stray slash.
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace shell
