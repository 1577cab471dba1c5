/*
 * Runs one service exchange through web_request with the endpoint's method, size limit and
 * waiting, then decodes the reply and logs one line for it. The outcome comes back through
 * pointers in the options. web_request writes the status into a local and the no-reply reason
 * straight into the reply, and it is handed the cookie string to send and merge into. The other
 * helpers read the reply's code and msg fields and build the user's messages from them.
 */
#include "web/service_call.h"

#include <chrono>

#include "shell/code_pages.h"
#include "shell/gbk_chars.h"
#include "shell/program_log.h"
#include "web/codecs.h"
#include "web/reply_readers.h"
#include "web/web_request.h"

namespace web::service {

namespace {

const char* method_name(HttpMethod method) { return method == HttpMethod::Post ? "POST" : "GET"; }

const char* reason_name(NoReplyReason reason) {
  switch (reason) {
    case NoReplyReason::None: return "none";
    case NoReplyReason::CannotConnect: return "cannot connect";
    case NoReplyReason::ConnectionLost: return "connection lost";
    case NoReplyReason::TimedOut: return "timed out";
    case NoReplyReason::SecureConnectionFailed: return "secure connection failed";
    case NoReplyReason::ReplyTooLarge: return "reply too large";
    case NoReplyReason::RedirectRefused: return "redirect refused";
    case NoReplyReason::Stopped: return "stopped";
    case NoReplyReason::Other: return "other";
  }
  // Reached only for a value outside the enum, since the switch returns for each named reason.
  return "other";
}

// One line per exchange: the endpoint's fixed path only (never the query the caller adds, the
// body or the cookies), the outcome and the time it took.
void log_exchange(const Endpoint& endpoint, const ServiceReply& reply, std::chrono::steady_clock::duration took) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
  std::string line = std::string(method_name(endpoint.method)) + " " + endpoint.path;
  // A reply that arrived is logged with its status, at warning level from 400 up. Otherwise the
  // line gives the reason and no status.
  if (reply.arrived()) {
    line += " status " + std::to_string(reply.status) + " in " + std::to_string(ms) + " ms";
    if (reply.status >= 400) return shell::log_warning("service", line);
    return shell::log_info("service", line);
  }
  shell::log_warning("service", line + " no reply (" + reason_name(reply.no_reply) + ") after " + std::to_string(ms) + " ms");
}

}  // namespace

std::string shown_reply_text(std::string_view text) {
  return std::string(text::cut_between_chars(text, kMaxShownReplyBytes));
}

std::string reply_code(const ServiceReply& reply) { return json_field(reply.body, "code"); }

std::string unreadable_reply_message() { return text::gbk("服务器返回了无法识别的内容，请稍后重试。"); }

std::string reply_message(const ServiceReply& reply) {
  if (!reply.arrived()) return no_reply_message(reply.no_reply);
  // msg is cut from the decoded body before its escapes are decoded. A missing or blank field
  // gives the unreadable-reply message.
  const std::string message = decode_u_escapes(json_field(reply.body, "msg"));
  return message.empty() ? unreadable_reply_message() : shown_reply_text(message);
}

std::string server_error_message(long status) {
  return text::gbk("服务器出错（HTTP ") + std::to_string(status) + text::gbk("），请稍后重试。");
}

bool looks_like_service_json(std::string_view body) {
  const std::size_t first = body.find_first_not_of(" \t\r\n");
  const std::size_t last = body.find_last_not_of(" \t\r\n");
  // Surrounding whitespace is ignored, and an empty or all-blank body fails on npos. Only the
  // outer characters are checked, so " {\"code\":1}\r\n" passes.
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
  options.max_reply_bytes = endpoint.max_reply_bytes;
  // The time logged spans the request and the decoding of its reply.
  const auto started = std::chrono::steady_clock::now();
  const std::string raw = web_request(url(endpoint.path) + query_tail, options);
  reply.status = status;
  reply.body = decode_reply(raw, endpoint);
  log_exchange(endpoint, reply, std::chrono::steady_clock::now() - started);
  return reply;
}

}  // namespace web::service
