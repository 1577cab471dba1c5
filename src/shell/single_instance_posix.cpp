#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "shell/single_instance.h"

namespace shell {

namespace {

constexpr char kShow[] = "show\n";
constexpr auto kAskFor = std::chrono::seconds(3);

// The user's runtime folder, or a private folder under /tmp made for this user; empty when
// neither is ours alone.
std::string runtime_folder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
    struct stat info {};
    if (::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()) return runtime;
  }
  const std::string folder = "/tmp/rewrite-client-" + std::to_string(::getuid());
  ::mkdir(folder.c_str(), 0700);
  struct stat info {};
  // Not a link, ours, and closed to others: else anyone could answer or squat the name.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 077) != 0) {
    return {};
  }
  return folder;
}

bool socket_address(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

class PosixFirstInstance : public FirstInstance {
 public:
  PosixFirstInstance(int lock_fd, int listen_fd, std::string socket_path, std::function<void()> show_requested)
      : lock_fd_(lock_fd), listen_fd_(listen_fd), socket_path_(std::move(socket_path)) {
    if (listen_fd_ < 0 || ::pipe2(wake_, O_CLOEXEC) != 0) return;
    listener_ = std::thread([this, show = std::move(show_requested)] { listen(show); });
  }
  ~PosixFirstInstance() override {
    if (listener_.joinable()) {
      const char stop = 's';
      (void)!::write(wake_[1], &stop, 1);
      listener_.join();
    }
    for (int fd : {wake_[0], wake_[1], listen_fd_}) {
      if (fd >= 0) ::close(fd);
    }
    if (listen_fd_ >= 0) ::unlink(socket_path_.c_str());
    ::close(lock_fd_);  // frees the lock
  }

 private:
  void listen(const std::function<void()>& show) {
    for (;;) {
      pollfd watched[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(watched, 2, -1) < 0) continue;
      if (watched[1].revents != 0) return;
      const int peer = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) continue;
      // Only the same user can reach the socket (its folder is private); still, a question
      // that does not come whole within a moment is dropped.
      pollfd readable{peer, POLLIN, 0};
      char question[sizeof kShow] = {};
      if (::poll(&readable, 1, 1000) == 1 && ::read(peer, question, sizeof question - 1) > 0 &&
          std::strcmp(question, kShow) == 0) {
        show();
      }
      ::close(peer);
    }
  }

  int lock_fd_;
  int listen_fd_;
  int wake_[2] = {-1, -1};
  std::string socket_path_;
  std::thread listener_;
};

bool ask_running_copy(const std::string& socket_path) {
  sockaddr_un address{};
  if (!socket_address(socket_path, address)) return false;
  // The first copy may hold the lock a moment before its socket listens.
  const auto until = std::chrono::steady_clock::now() + kAskFor;
  while (std::chrono::steady_clock::now() < until) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      const bool sent = ::write(fd, kShow, sizeof kShow - 1) == static_cast<ssize_t>(sizeof kShow - 1);
      ::close(fd);
      return sent;
    }
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace

InstanceClaim claim_first_instance(const std::string& key, std::function<void()> show_requested) {
  InstanceClaim claim;
  const std::string folder = runtime_folder();
  const int lock_fd = folder.empty() ? -1
                                     : ::open((folder + "/" + key + ".lock").c_str(),
                                              O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0) {
    claim.first = std::make_unique<FirstInstance>();
    return claim;
  }
  const std::string socket_path = folder + "/" + key + ".socket";
  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock_fd);
    claim.asked_running_copy = ask_running_copy(socket_path);
    return claim;
  }
  // The lock is ours: a socket file left by a copy that ended without clean-up is stale.
  ::unlink(socket_path.c_str());
  int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  if (listen_fd >= 0 && (!socket_address(socket_path, address) ||
                         ::bind(listen_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                         ::listen(listen_fd, 4) != 0)) {
    ::close(listen_fd);
    listen_fd = -1;
  }
  claim.first = std::make_unique<PosixFirstInstance>(lock_fd, listen_fd, socket_path, std::move(show_requested));
  return claim;
}

}  // namespace shell
