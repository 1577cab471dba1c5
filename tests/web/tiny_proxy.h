// A real HTTP proxy on loopback for the tests: tinyproxy in the foreground with a generated
// configuration that demands Basic credentials and allows CONNECT to one port only.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "web_test_support.h"

// Passed to posix_spawnp so that tinyproxy inherits the test's environment.
extern char** environ;

namespace webtest {

// A free loopback port at the time of asking.
inline int free_loopback_port() {
  // Binding to port 0 lets the kernel pick the port. The socket is closed before the port is
  // returned, so another process may take the port first, which is why the constructor retries.
  // Returns 0 on failure.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

// Polled after the spawn: true once something listens on the loopback port.
inline bool accepts_connections(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

class TinyProxy {
 public:
  // Each attempt writes a fresh configuration with a new port and stops once a child has started
  // listening. Without a usable folder, running() stays false.
  TinyProxy(const std::string& user, const std::string& password, int connect_port) {
    if (!folder_.ok()) return;
    for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) start(user, password, connect_port);
  }
  ~TinyProxy() { stop(); }
  // A copy would hold the same child, and both destructors would signal and reap it.
  TinyProxy(const TinyProxy&) = delete;
  TinyProxy& operator=(const TinyProxy&) = delete;

  bool running() const { return pid_ > 0; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Returns "" when tinyproxy has not written its log yet.
  std::string log() const {
    std::ifstream in(folder_.file("tinyproxy.log"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  void start(const std::string& user, const std::string& password, int connect_port) {
    port_ = free_loopback_port();
    if (port_ <= 0) return;
    const std::string conf = folder_.file("tinyproxy.conf");
    {
      std::ofstream out(conf);
      out << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\nAllow 127.0.0.1\n"
          << "LogLevel Info\nLogFile \"" << folder_.file("tinyproxy.log") << "\"\n"
          << "DisableViaHeader Yes\nBasicAuth " << user << " " << password << "\n"
          << "ConnectPort " << connect_port << "\n";
    }
    const std::string program = "tinyproxy";
    // "-d" keeps tinyproxy in the foreground, so the spawned pid is the proxy itself, which stop()
    // signals and reaps.
    char* argv[] = {const_cast<char*>("tinyproxy"), const_cast<char*>("-d"), const_cast<char*>("-c"),
                    const_cast<char*>(conf.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return;
    // Waits at most 300 × 10 ms, about 3 s. On timeout the child is terminated and reaped, and
    // pid_ stays 0 so the constructor tries again.
    for (int i = 0; i < 300; ++i) {
      if (accepts_connections(port_)) {
        pid_ = pid;
        return;
      }
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) return;  // died (port taken): try another
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }

  // Does nothing when not running. Zeroing pid_ makes a second call harmless.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

  // Holds the configuration and the log. It is destroyed after the destructor's stop(), so the
  // proxy has ended before its folder goes.
  TempFolder folder_;
  int port_ = 0;
  // 0 means no proxy is running.
  pid_t pid_ = 0;
};

}  // namespace webtest
