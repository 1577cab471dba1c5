#include "workspace/session_checks.h"

#include "shell/session_state.h"
#include "web/codecs.h"
#include "web/reply_readers.h"
#include "web/service_call.h"

namespace workspace {

namespace service = web::service;

std::string watchdog_query(const std::string& csrf_token) { return web::url_encode(csrf_token, true, true); }

bool sign_in_valid(const std::string& reply) { return web::json_field(reply, "code") == "0"; }

bool check_sign_in() {
  shell::SessionState& session = shell::session();
  return sign_in_valid(
      service::call_service(service::kWatchdog, session.cookies, {}, watchdog_query(session.csrf_token)).body);
}

std::string signed_out_message() { return web::gbk("你的登录已到期，或已在其它地方登录"); }

std::string check_in_message(const service::ServiceReply& reply) {
  if (reply.empty()) return reply.nothing_to_read_message();
  return web::decode_u_escapes(web::json_field(reply.body, "msg"));
}

std::string check_in() {
  return check_in_message(service::call_service(service::kCheckIn, shell::session().cookies));
}

}  // namespace workspace
