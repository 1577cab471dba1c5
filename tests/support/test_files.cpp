/*
 * Reads a whole file as raw bytes, and writes one and then sets its permission bits, so tests can
 * build program files with an exact mode.
 */
#include "test_files.h"

#include <fstream>
#include <sstream>

namespace testsupport {

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& content, std::filesystem::perms mode) {
  std::ofstream(path, std::ios::binary) << content;
  std::filesystem::permissions(path, mode);
}

}  // namespace testsupport
