#include "raw_request_capture.h"

#include <dlfcn.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/types.h>

namespace refsvc {
namespace {

constexpr std::size_t kKeep = 256 * 1024;
thread_local std::string received;

void remember(const void* data, long n) {
  if (n <= 0) return;
  received.append(static_cast<const char*>(data), static_cast<std::size_t>(n));
  if (received.size() > kKeep) received.erase(0, received.size() - kKeep);
}

}  // namespace

std::string raw_request_head(const std::string& request_line) {
  std::size_t start = received.rfind(request_line + "\r\n");
  if (start == std::string::npos) return {};
  std::size_t end = received.find("\r\n\r\n", start);
  if (end == std::string::npos) return {};
  return received.substr(start, end - start);
}

}  // namespace refsvc

// These definitions take the place of libssl's SSL_read and libc's recv for the whole
// process (the dynamic linker looks in the executable first), note what was read on the
// calling thread, and pass everything on to the real functions unchanged.
extern "C" int SSL_read(SSL* ssl, void* buf, int num) {
  using Fn = int (*)(SSL*, void*, int);
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SSL_read"));
  int n = real(ssl, buf, num);
  refsvc::remember(buf, n);
  return n;
}

extern "C" ssize_t recv(int fd, void* buf, size_t len, int flags) {
  using Fn = ssize_t (*)(int, void*, size_t, int);
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "recv"));
  ssize_t n = real(fd, buf, len, flags);
  if (!(flags & MSG_PEEK)) refsvc::remember(buf, n);
  return n;
}
