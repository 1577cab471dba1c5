// One exchange with the service: an endpoint, a body and a cookie string in; the status, the
// reply read as the endpoint says, and the reason when no reply came, out. Every request of
// the client to the service goes through here (and so through web_request).
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "shell/shared_cookie_string.h"
#include "web/no_reply.h"
#include "web/service_api.h"

namespace web::service {

struct ServiceReply {
  long status = 0;                                  // 0 when no reply came
  std::string body;                                 // decoded as the endpoint's reply form says
  NoReplyReason no_reply = NoReplyReason::None;

  bool arrived() const { return no_reply == NoReplyReason::None; }
};

// A text a reply puts on screen (its message, the membership's name) is at most this long:
// a hostile or broken service cannot fill a message box with megabytes.
inline constexpr std::size_t kMaxShownReplyBytes = 4096;

// `text` (GBK) cut to kMaxShownReplyBytes between two characters.
std::string shown_reply_text(std::string_view text);

// The reply's "code" field, empty when there is none (or nothing to read).
std::string reply_code(const ServiceReply& reply);

// What to tell the user about a reply (GBK), never empty: its "msg" with the escapes
// decoded, cut as shown_reply_text cuts; when nothing came, why; when it came but holds no message (broken JSON, an HTML
// error page, zero bytes), that the service answered with something the client cannot read.
std::string reply_message(const ServiceReply& reply);

// "服务器返回了无法识别的内容，请稍后重试。"
std::string unreadable_reply_message();

// How one call waits: most calls keep the usual limits; a call whose answer takes the
// service long to work out waits longer for it, and may be stopped by the caller.
struct CallWaiting {
  int reply_wait_s = 0;                      // >0: how long the reply may take to begin
  const std::atomic<bool>* stop = nullptr;   // true: stop waiting (no reply: Stopped)
};

// "服务器出错（HTTP 500），请稍后重试。"
std::string server_error_message(long status);

// True when the reply is a server error (5xx).
inline bool is_server_error(const ServiceReply& reply) { return reply.status >= 500 && reply.status <= 599; }

// True when the body has the shape of the service's JSON replies: one object.
bool looks_like_service_json(std::string_view body);

// Sends `body` (form-encoded; empty for none) to the endpoint with `cookies` as the Cookie
// header, and merges the reply's cookies back into them. `query_tail` is appended to the
// endpoint's path as given (the caller encodes it).
ServiceReply call_service(const Endpoint& endpoint, shell::SharedCookieString& cookies,
                          const std::string& body = {}, const std::string& query_tail = {},
                          const CallWaiting& waiting = {});

}  // namespace web::service
