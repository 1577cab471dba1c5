// The per-phase time limit while connecting: a server that takes the TCP connection but
// never answers the TLS handshake is given up on after the limit, as a failed exchange. And
// the longer wait for a reply to begin: it lasts until the body's first byte, for a server
// that sends its status line and headers at once and the body only when it is ready.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "web/web_request.h"

namespace {

// A loopback socket that listens and never accepts: the kernel completes the TCP handshake,
// nobody ever answers on it.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 8) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      port_ = ntohs(addr.sin_port);
  }
  ~SilentListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(TimeLimit, SilentServerIsGivenUpOnWhileConnecting) {
  SilentListener listener;
  ASSERT_GT(listener.port(), 0);
  for (const char* scheme : {"https", "http"}) {
    SCOPED_TRACE(scheme);
    int status = -1;
    std::string headers = "unchanged";
    web::WebRequestOptions options;
    options.timeout_s = 1;
    options.status_code = &status;
    options.reply_headers = &headers;
    const auto started = std::chrono::steady_clock::now();
    const std::string body =
        web::web_request(std::string(scheme) + "://127.0.0.1:" + std::to_string(listener.port()) + "/", options);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(body, "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(headers, "");
    EXPECT_GE(waited, std::chrono::milliseconds(900)) << "waited for the limit, not less";
    EXPECT_LT(waited, std::chrono::seconds(10)) << "gave up long before libcurl's own defaults would";
  }
}

// A plain HTTP server for one request: reads it, sends the status line and headers at once,
// and the body `body_after` later.
class HeadersFirstServer {
 public:
  explicit HeadersFirstServer(std::chrono::milliseconds body_after) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 1) != 0 || ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      return;
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this, body_after] {
      const int fd = ::accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) return;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\n";
      (void)!::write(fd, head.data(), head.size());
      std::this_thread::sleep_for(body_after);
      (void)!::write(fd, "ready", 5);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      ::close(fd);
    });
  }
  ~HeadersFirstServer() {
    if (listen_fd_ >= 0) ::shutdown(listen_fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (listen_fd_ >= 0) ::close(listen_fd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/slow"; }

 private:
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST(TimeLimit, TheWaitForAReplyLastsUntilTheBodyBeginsWhenHeadersComeFirst) {
  const struct {
    int reply_wait_s;
    std::string body;
  } cases[] = {
      {5, "ready"},  // a call that waits for its reply gets the body 2.5 s after the headers
      {0, ""},       // one that does not gives up at its 1-second limit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply_wait_s);
    HeadersFirstServer server(std::chrono::milliseconds(2500));
    web::WebRequestOptions options;
    options.timeout_s = 1;
    options.reply_wait_s = c.reply_wait_s;
    EXPECT_EQ(web::web_request(server.url(), options), c.body);
  }
}

}  // namespace
