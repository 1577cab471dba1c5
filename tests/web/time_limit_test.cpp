// The per-phase time limit while connecting: a server that takes the TCP connection but
// never answers the TLS handshake is given up on after the limit, as a failed exchange.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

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

}  // namespace
