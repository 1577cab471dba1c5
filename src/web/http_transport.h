// The HTTP exchange on libcurl: one request, redirects followed by hand, the reply read
// whole. Shared DNS and TLS-session caches and a small pool of easy handles let later
// requests reuse connections and skip the handshake.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "web/no_reply.h"

namespace web::http {

inline constexpr long kDefaultLimitMs = 15000;
// The whole exchange, redirects included, may take this many times the per-phase limit (60 s
// for the usual 15 s): a server that sends a byte now and then never trips the stall limit.
inline constexpr long kWholeExchangeFactor = 4;
// The largest reply body any request takes; a request may ask for a smaller one.
inline constexpr std::size_t kMaxReplyBody = 32u * 1024u * 1024u;
inline constexpr int kMaxRedirects = 10;

// The per-phase time limit for a caller's timeout in seconds: -1 leaves libcurl's own
// defaults (returned as -1), 0 or below 15 s, otherwise the seconds given.
long limit_ms_for(int timeout_s);

struct Request {
  std::string url;
  std::string method = "GET";
  std::string body;
  std::string cookie;                                          // empty: no Cookie header
  std::vector<std::pair<std::string, std::string>> headers;   // sent in this order, after Cookie
  bool follow_redirects = true;
  std::string proxy;                                           // empty: direct connection
  std::string proxy_user;                                      // non-empty: Basic credentials for the proxy
  std::string proxy_password;
  long limit_ms = kDefaultLimitMs;                             // -1: libcurl's own defaults
  // How long the reply may take to begin once the request is sent; 0: limit_ms. A slow
  // service may think for minutes; the wait for its first byte is all that grows.
  long reply_wait_ms = 0;
  const std::atomic<bool>* stop = nullptr;                     // true: give up now (Stopped)
  // A body larger than this is refused (ReplyTooLarge): by its Content-Length before any of
  // it is read, or once that many bytes have come when no length was announced. 0 or more
  // than kMaxReplyBody: kMaxReplyBody.
  std::size_t max_body = 0;
};

struct Reply {
  bool ok = false;        // false: no usable response (status 0, nothing else)
  NoReplyReason no_reply = NoReplyReason::None;  // why, when !ok
  bool from_first_origin = true;  // the final response came from the request's own origin
  long status = 0;
  std::string headers;    // final response, "Name: value" lines each ending in CR LF
  std::string body;
};

// Runs the exchange on `easy` (reset before use; connections it holds are reused).
Reply perform(CURL* easy, const Request& request);

// A pooled easy handle for one call; returned to the pool when it goes out of scope.
class PooledHandle {
 public:
  PooledHandle();
  ~PooledHandle();
  PooledHandle(const PooledHandle&) = delete;
  PooledHandle& operator=(const PooledHandle&) = delete;
  CURL* get() const { return easy_; }

 private:
  CURL* easy_;
};

}  // namespace web::http
