#include "workspace/session_checks.h"

#include "shell/session_state.h"
#include "web/codecs.h"
#include "web/reply_readers.h"
#include "web/service_api.h"
#include "web/web_request.h"

namespace workspace {

namespace {

int method_of(const web::service::Endpoint& endpoint) {
  return std::string_view(endpoint.method) == "POST" ? 1 : 0;
}

std::string send(const web::service::Endpoint& endpoint, const std::string& url) {
  web::WebRequestOptions options;
  options.method = method_of(endpoint);
  options.cookie_string = &shell::session().cookies;
  return web::service::decode_reply(web::web_request(url, options), endpoint);
}

}  // namespace

std::string watchdog_url(const std::string& csrf_token) {
  return web::service::url(web::service::kWatchdog.path) + web::url_encode(csrf_token, true, true);
}

bool sign_in_valid(const std::string& reply) { return web::json_field(reply, "code") == "0"; }

bool check_sign_in() {
  return sign_in_valid(send(web::service::kWatchdog, watchdog_url(shell::session().csrf_token)));
}

std::string signed_out_message() { return web::gbk("你的登录已到期，或已在其它地方登录"); }

std::string check_in_message(const std::string& reply) {
  if (reply.empty()) return web::gbk("无法连接到服务器，请检查网络后重试。");
  return web::decode_u_escapes(web::json_field(reply, "msg"));
}

std::string check_in() {
  return check_in_message(send(web::service::kCheckIn, web::service::url(web::service::kCheckIn.path)));
}

}  // namespace workspace
