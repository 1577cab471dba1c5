/*
 * Replaces a file on POSIX by writing to a mkstemp file beside it, syncing it and renaming it over
 * the target. The folder is then synced so that the rename lasts.
 */
#include "shell/atomic_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "shell/write_all.h"

namespace shell {

namespace {

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool replace_file_atomically(const std::string& path, const std::string& bytes) {
  std::string pattern = path + ".XXXXXX";
  std::vector<char> temp_name(pattern.begin(), pattern.end());
  temp_name.push_back('\0');
  const int fd = ::mkstemp(temp_name.data());
  if (fd < 0) return false;
  struct stat old_stat {};
  ::fchmod(fd, ::stat(path.c_str(), &old_stat) == 0 ? (old_stat.st_mode & 07777) : 0600);
  bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
  // close runs even after a failed write, so the descriptor is always released, and its own
  // failure fails the call.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temp_name.data(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp_name.data());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool replace_file_atomically(const std::filesystem::path& path, const std::string& bytes) {
  return replace_file_atomically(path.native(), bytes);
}

}  // namespace shell
