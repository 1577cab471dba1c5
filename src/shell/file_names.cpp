/*
 * Removes the file, ignoring errors, and succeeds only when nothing remains there, not even a
 * dangling link.
 */
#include "shell/file_names.h"

namespace shell {

bool remove_file(const std::string& name) {
  std::error_code ignored;
  std::filesystem::remove(native_path(name), ignored);
  return !std::filesystem::exists(std::filesystem::symlink_status(native_path(name), ignored));
}

}  // namespace shell
