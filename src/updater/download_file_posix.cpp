/*
 * Opens the downloaded file through POSIX calls. Creation removes whatever stands at the path,
 * then makes the file exclusively, without following a link, with mode 0600 so only the owner can
 * read and write it. Reading opens the file only when it is a regular file.
 */
#include "updater/download_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {

std::FILE* create_download_file(const std::filesystem::path& path) {
  ::unlink(path.c_str());  // a leftover of an earlier try, or a link someone put there
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  // fdopen failed, so the descriptor is closed here; otherwise it would leak.
  if (file == nullptr) ::close(fd);
  return file;
}

std::FILE* open_download_for_appending(const std::filesystem::path& path) {
  return std::fopen(path.c_str(), "a+b");
}

std::FILE* open_download_for_reading(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) ::close(fd);
  return file;
}

}  // namespace updater
