#include "shell/user_file_save.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "shell/write_all.h"

namespace shell {
namespace {

// As many links as the system itself follows before it calls a chain a loop.
constexpr int kMaxLinksFollowed = 40;

SaveOutcome outcome_of(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return SaveOutcome::NotPermitted;
    case ENAMETOOLONG:
      return SaveOutcome::NameTooLong;
    case ENOENT:
    case ENOTDIR:
      return SaveOutcome::NoSuchFolder;
    default:
      return SaveOutcome::Failed;
  }
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows `path` through its links to the file a write should reach (which need not exist
// yet). 0, or the errno of what went wrong.
int follow_links(std::string& path) {
  for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;  // a new file
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISLNK(info.st_mode)) return 0;
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) >= target.size()) return ELOOP;  // changed while being read
    target.resize(static_cast<std::size_t>(length));
    path = (!target.empty() && target[0] == '/') ? target : folder_of(path) + "/" + target;
  }
  return ELOOP;
}

// A new temporary file in `folder`, with a short name of its own so that a long chosen name
// still leaves room for it. Made with mode 0666, which the user's umask narrows exactly as it
// narrows every other new file of theirs.
int create_temporary(const std::string& folder, std::string& name) {
  static std::atomic<unsigned> counter{0};
  const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + "/.save-" + std::to_string(::getpid()) + "-" + std::to_string((ticks + counter++) % 1000000007u) +
           ".tmp";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

SaveResult failure(int error) { return SaveResult{outcome_of(error), {}}; }

}  // namespace

SaveResult save_user_file(const std::filesystem::path& path, const std::string& bytes) {
  std::string target = path.native();
  if (target.empty()) return failure(ENOENT);
  if (const int error = follow_links(target); error != 0) return failure(error);

  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  // The rename below needs only the folder's permission: ask the file's own first, so that a
  // read-only file or another user's stays untouched.
  if (replacing && ::access(target.c_str(), W_OK) != 0) return failure(errno);

  const std::string folder = folder_of(target);
  std::string temporary;
  const int fd = create_temporary(folder, temporary);
  if (fd < 0) return failure(errno);
  if (replacing) {
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      [[maybe_unused]] const int kept = ::fchown(fd, old.st_uid, old.st_gid);  // only where allowed
    }
    ::fchmod(fd, old.st_mode & 07777);
  }
  int error = 0;
  if (!write_all(fd, bytes) || ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return failure(error);
  }
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return SaveResult{SaveOutcome::Saved, std::filesystem::path(target)};
}

}  // namespace shell
