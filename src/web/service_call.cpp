#include "web/service_call.h"

#include "web/web_request.h"

namespace web::service {

std::string ServiceReply::nothing_to_read_message() const {
  return no_reply_message(arrived() ? NoReplyReason::ConnectionLost : no_reply);
}

ServiceReply call_service(const Endpoint& endpoint, shell::SharedCookieString& cookies, const std::string& body,
                          const std::string& query_tail) {
  ServiceReply reply;
  int status = 0;
  WebRequestOptions options;
  options.method = endpoint.method;
  options.body = body;
  options.cookie_string = &cookies;
  options.status_code = &status;
  options.no_reply = &reply.no_reply;
  const std::string raw = web_request(url(endpoint.path) + query_tail, options);
  reply.status = status;
  reply.body = decode_reply(raw, endpoint);
  return reply;
}

}  // namespace web::service
