// One exchange with the service: an endpoint, a body and a cookie string in; the status, the
// reply read as the endpoint says, and the reason when no reply came, out. Every request of
// the client to the service goes through here (and so through web_request).
#pragma once

#include <string>

#include "shell/shared_cookie_string.h"
#include "web/no_reply.h"
#include "web/service_api.h"

namespace web::service {

struct ServiceReply {
  long status = 0;                                  // 0 when no reply came
  std::string body;                                 // decoded as the endpoint's reply form says
  NoReplyReason no_reply = NoReplyReason::None;

  bool arrived() const { return no_reply == NoReplyReason::None; }
  // True when there is nothing to read: no reply, or a reply with an empty body.
  bool empty() const { return body.empty(); }
  // What the user is told when there is nothing to read. A reply that arrived with nothing
  // in it is told like a connection that broke.
  std::string nothing_to_read_message() const;
};

// Sends `body` (form-encoded; empty for none) to the endpoint with `cookies` as the Cookie
// header, and merges the reply's cookies back into them. `query_tail` is appended to the
// endpoint's path as given (the caller encodes it).
ServiceReply call_service(const Endpoint& endpoint, shell::SharedCookieString& cookies,
                          const std::string& body = {}, const std::string& query_tail = {});

}  // namespace web::service
