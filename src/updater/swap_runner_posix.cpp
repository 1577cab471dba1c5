// Writes "update1.sh" and starts it in a session of its own, so that ending this process
// (which the script does) does not end the script.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>


#include "shell/atomic_file.h"
#include "updater/swap_script.h"

namespace updater {
namespace {

unsigned program_mode(const std::filesystem::path& program_path) {
  struct stat info {};
  if (stat(program_path.c_str(), &info) != 0) return 0755;
  return static_cast<unsigned>(info.st_mode) & 07777u;
}

// fork, setsid, fork again: the script is adopted by init and no longer tied to us.
bool start_detached(const std::string& folder, const std::string& script_path) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    setsid();
    const pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    if (chdir(folder.c_str()) != 0) _exit(1);
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      dup2(null_fd, 0);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
    }
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    execl("/bin/sh", "sh", script_path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

long this_process_id() { return static_cast<long>(getpid()); }

bool swap_possible(const ProgramPlace& place) {
  return shell_swap_possible(place.folder.native(), place.file_name.native());
}

bool prepare_download_for_swap(const std::filesystem::path& folder, const std::filesystem::path& program_name) {
  const std::filesystem::path download = folder / kDownloadFileName;
  const int fd = open(download.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;  // nothing to swap in: the script keeps the old program
  const bool ready = fchmod(fd, program_mode(folder / program_name)) == 0 && fsync(fd) == 0;
  close(fd);
  return ready;
}

SwapLaunch write_swap_script(const std::filesystem::path& folder, const std::filesystem::path& program_name,
                             long process_id) {
  SwapLaunch launch;
  launch.script_path = folder / kShellScriptName;
  if (!prepare_download_for_swap(folder, program_name)) return launch;
  if (!shell::replace_file_atomically(launch.script_path,
                                      shell_swap_script(folder.native(), program_name.native(), process_id))) {
    return launch;
  }
  launch.started = start_detached(folder.native(), launch.script_path.native());
  return launch;
}

}  // namespace updater
