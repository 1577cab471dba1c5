/*
 * Loops over write until every byte is out: a short write resumes after the bytes already written,
 * and an interrupted call is retried.
 */
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "shell/write_all.h"

namespace shell {

bool write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno stays set for the caller, which save_user_file reads.
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace shell
