/*
 * Builds and reads the periodic sign-in check and the daily check-in, and holds their fixed status
 * texts. check_sign_in sends the watchdog request with the encoded token, and session_check_result
 * sorts its reply into three cases. check_in hands its reply to the shared message reader.
 */
#include "workspace/session_checks.h"

#include "shell/code_pages.h"
#include "web/codecs.h"
#include "web/reply_readers.h"
#include "web/service_call.h"

namespace workspace {

namespace service = web::service;

std::string watchdog_query(const std::string& csrf_token) { return web::url_encode(csrf_token, web::kFormValue); }

bool sign_in_valid(const std::string& reply) { return web::json_field(reply, "code") == "0"; }

SessionCheck session_check_result(const service::ServiceReply& reply) {
  // A reply that never arrived says nothing about the sign-in, so it is kept apart from an answer
  // with a code other than "0".
  if (!reply.arrived()) return SessionCheck::Unreachable;
  return sign_in_valid(reply.body) ? SessionCheck::Valid : SessionCheck::Over;
}

SessionCheck check_sign_in(shell::SessionState& session) {
  return session_check_result(
      service::call_service(service::kWatchdog, session.cookies, {}, watchdog_query(session.csrf_token)));
}

std::string unreachable_status() { return text::gbk("无法连接，稍后重试"); }

std::string unreachable_explanation() {
  return text::gbk("无法连接到服务器，一分钟后将重新检查登录状态。");
}

std::string signed_out_message() { return text::gbk("你的登录已到期，或已在其它地方登录"); }

std::string check_in_message(const service::ServiceReply& reply) { return service::reply_message(reply); }

std::string check_in(shell::SessionState& session) {
  return check_in_message(service::call_service(service::kCheckIn, session.cookies));
}

}  // namespace workspace
