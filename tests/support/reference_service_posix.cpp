// Starting and stopping the reference service as a child process that ends with this one.
#include "reference_service.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "reference_service_args.h"

namespace testsupport {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(20);

// Polls the pipe with the time still left and appends chunks until a newline arrives. Bytes after
// the first line are discarded.
std::string read_ready_line(int fd, pid_t pid) {
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (got.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("reference service did not report READY in time");
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    // A poll timeout just loops, and the deadline check above then throws.
    if (r <= 0) continue;
    char buf[256];
    ssize_t n = ::read(fd, buf, sizeof buf);
    // End of file means the child closed its output, because it ended or its exec failed. WNOHANG
    // reaps it only if it has already ended.
    if (n <= 0) {
      int status = 0;
      ::waitpid(pid, &status, WNOHANG);
      throw std::runtime_error("reference service ended before it was ready (see its message above)");
    }
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got.substr(0, got.find('\n'));
}

}  // namespace

std::string ReferenceService::ca_file() { return keys_dir() + "/ca.pem"; }

void ReferenceService::start(const ReferenceServiceOptions& options) {
  std::vector<std::string> args = service_command(options);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  // O_CLOEXEC keeps both pipe ends out of the service. dup2 gives stdout its own descriptor
  // without that flag, so only stdout stays open in the service.
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // The parent's pid is recorded before the fork, so the child can tell whether its parent died
  // before prctl took effect.
  pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // The service must not outlive a test process that crashes.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    ::dup2(out[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    std::perror("exec reference-service");
    ::_exit(127);
  }
  ::close(out[1]);
  std::string line;
  // The parent has already closed its write end, so the read end reaches end of file once the
  // child goes away.
  try {
    line = read_ready_line(out[0], pid_);
  } catch (...) {
    ::close(out[0]);
    stop();
    throw;
  }
  ::close(out[0]);
  // The READY line names the ports the service actually bound, which are the chosen free ones when
  // 0 was asked for.
  if (std::sscanf(line.c_str(), "READY https=%d http=%d", &https_port_, &http_port_) != 2) {
    stop();
    throw std::runtime_error("unexpected first line from the reference service: " + line);
  }
}

// Sends SIGTERM and checks every 5 ms for up to 5 s, then falls back to SIGKILL and a blocking
// wait. Resetting pid_ to -1 makes a second call, such as the destructor after a failed start, do
// nothing.
void ReferenceService::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
}

std::string ReferenceService::origin() const { return "https://127.0.0.1:" + std::to_string(https_port_); }
std::string ReferenceService::update_origin() const { return "http://127.0.0.1:" + std::to_string(http_port_); }

}  // namespace testsupport
