// The one routine for every HTTP(S) exchange with the service.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "shell/shared_cookie_string.h"
#include "web/http_method.h"
#include "web/no_reply.h"

namespace web {

// A caller-owned request object that several calls may use in turn (reuse_request below):
// they share its connections, and a request made with it never takes a pooled one.
class RequestHandle {
 public:
  RequestHandle();
  ~RequestHandle();
  RequestHandle(const RequestHandle&) = delete;
  RequestHandle& operator=(const RequestHandle&) = delete;
  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

// Everything about a request but its address: what is sent, where the reply's parts go, and
// how the exchange runs. Pointers left null and optionals left empty mean "omitted".
struct WebRequestOptions {
  HttpMethod method = HttpMethod::Get;
  std::string body;
  shell::SharedCookieString* cookie_string = nullptr;   // in/out; null: no Cookie header, no merge
  std::string* reply_cookies = nullptr;                 // out
  std::string* extra_headers = nullptr;                 // in/out: completed header block written back
  std::string* reply_headers = nullptr;                 // out
  int* status_code = nullptr;                           // out; 0 when no response arrived
  bool no_redirect = false;
  std::string body_bytes;                               // non-empty: sent instead of body
  std::string proxy;
  int timeout_s = 0;                                    // <=0 (but not -1): 15 s per phase; -1: library defaults
  std::string proxy_user;
  std::string proxy_password;
  std::optional<int> proxy_auth_mode;                   // omitted: 1 (send Basic credentials to the proxy)
  RequestHandle* reuse_request = nullptr;
  std::optional<bool> auto_merge;                       // omitted: true
  NoReplyReason* no_reply = nullptr;                    // out: why no response arrived (None when one did)
  // Once the request is sent, how long the reply may take to begin; <=0: the time limit.
  // Connecting keeps the time limit, and a reply that has begun is held to it again.
  int reply_wait_s = 0;
  // When it turns true the exchange ends without a reply (NoReplyReason::Stopped).
  const std::atomic<bool>* stop = nullptr;
  // A reply body larger than this ends the exchange without a reply (ReplyTooLarge), refused
  // by its announced length before it is read; 0: the transport's own limit (32 MB).
  std::size_t max_reply_bytes = 0;
};

// Returns the body bytes of the final response (empty when there is none).
std::string web_request(const std::string& url, const WebRequestOptions& options = {});

std::string header_name(const std::string& line);
std::string header_value(const std::string& line);
std::string text_before(const std::string& text, const std::string& marker, long start = 0,
                        bool ignore_case = false);

// Calls the HTTP library's global initialisation once; safe to call from several threads.
void ensure_http_initialised();

}  // namespace web
