/*
 * Answers the file questions with POSIX calls on the raw byte paths. exists, make_private and
 * create_private_file do not follow links, while make_folders and read_plain_file look through a
 * link to its target.
 */
#include "shell/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace shell::files {

bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

bool folder_writable(const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; }

bool make_folders(const std::string& folder) {
  if (folder.empty()) return false;
  struct stat info {};
  // Something already there is success only if it is a folder, a link to one included; a plain
  // file of that name fails.
  if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const std::size_t slash = folder.find_last_of('/');
  // Parents are made first by recursion, and their results are ignored because the final mkdir
  // shows whether the chain worked. A leading slash stops the recursion at the root.
  if (slash != std::string::npos && slash > 0) make_folders(folder.substr(0, slash));
  // EEXIST covers another process creating the folder between the stat and the mkdir.
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

std::optional<std::string> read_plain_file(const std::string& path, std::size_t max_bytes) {
  // O_NONBLOCK keeps open and read from waiting on a pipe or device, and the fstat check then
  // refuses anything that is not a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
      static_cast<unsigned long long>(info.st_size) <= max_bytes) {
    std::string read_so_far;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      if (n == 0) {
        bytes = std::move(read_so_far);
        break;
      }
      read_so_far.append(buffer, static_cast<std::size_t>(n));
      if (read_so_far.size() > max_bytes) break;  // it grew while being read
    }
  }
  ::close(fd);
  return bytes;
}

bool make_private(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  if (S_ISLNK(info.st_mode)) return false;
  // No group or other bits are set, so it is already private.
  if ((info.st_mode & 077) == 0) return true;
  // Only the owner's bits are kept: 0644 becomes 0600 and 0755 becomes 0700.
  return ::chmod(path.c_str(), info.st_mode & 0700) == 0;
}

bool create_private_file(const std::string& path) {
  // O_EXCL never opens what is already there, a link included, and EEXIST then counts as success.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  return errno == EEXIST;
}

}  // namespace shell::files
