#include "web/service_call.h"

#include "shell/code_pages.h"
#include "web/codecs.h"
#include "web/reply_readers.h"
#include "web/web_request.h"

namespace web::service {

std::string reply_code(const ServiceReply& reply) { return json_field(reply.body, "code"); }

std::string unreadable_reply_message() { return text::gbk("服务器返回了无法识别的内容，请稍后重试。"); }

std::string reply_message(const ServiceReply& reply) {
  if (!reply.arrived()) return no_reply_message(reply.no_reply);
  std::string message = decode_u_escapes(json_field(reply.body, "msg"));
  return message.empty() ? unreadable_reply_message() : message;
}

std::string server_error_message(long status) {
  return text::gbk("服务器出错（HTTP ") + std::to_string(status) + text::gbk("），请稍后重试。");
}

bool looks_like_service_json(std::string_view body) {
  const std::size_t first = body.find_first_not_of(" \t\r\n");
  const std::size_t last = body.find_last_not_of(" \t\r\n");
  return first != std::string_view::npos && body[first] == '{' && body[last] == '}';
}

ServiceReply call_service(const Endpoint& endpoint, shell::SharedCookieString& cookies, const std::string& body,
                          const std::string& query_tail, const CallWaiting& waiting) {
  ServiceReply reply;
  int status = 0;
  WebRequestOptions options;
  options.method = endpoint.method;
  options.body = body;
  options.cookie_string = &cookies;
  options.status_code = &status;
  options.no_reply = &reply.no_reply;
  options.reply_wait_s = waiting.reply_wait_s;
  options.stop = waiting.stop;
  const std::string raw = web_request(url(endpoint.path) + query_tail, options);
  reply.status = status;
  reply.body = decode_reply(raw, endpoint);
  return reply;
}

}  // namespace web::service
