/*
 * Joins the name onto the shell's user data folder, and returns empty when that folder is empty.
 */
#include "workspace/user_data_location.h"

#include "shell/file_names.h"
#include "shell/user_folders.h"

namespace workspace {

std::string user_data_file(const std::string& name) {
  const std::string folder = shell::user_data_folder();
  return folder.empty() ? folder : shell::in_folder(folder, name);
}

}  // namespace workspace
