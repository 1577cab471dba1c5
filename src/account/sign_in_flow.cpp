#include "account/sign_in_flow.h"

#include "account/password_digest.h"
#include "shell/session_state.h"
#include "web/codecs.h"
#include "web/reply_readers.h"
#include "web/service_api.h"
#include "web/web_request.h"

namespace account {
namespace {

std::string post(const web::service::Endpoint& endpoint, const std::string& body) {
  web::WebRequestOptions options;
  options.method = 1;
  options.body = body;
  options.cookie_string = &shell::session().cookies;
  return web::web_request(web::service::url(endpoint.path), options);
}

std::string get(const web::service::Endpoint& endpoint) {
  web::WebRequestOptions options;
  options.cookie_string = &shell::session().cookies;
  return web::web_request(web::service::url(endpoint.path), options);
}

}  // namespace

std::string no_reply_message() { return web::gbk("无法连接到服务器，请检查网络后重试。"); }

std::string sign_in_body(const std::string& user_name, const std::string& password, const std::string& code) {
  // The name and the code are percent-encoded so that "&", "=", "+" or "%" in them cannot
  // change the form; the password is only ever sent as its digest.
  return "username=" + web::url_encode(user_name, true, true) + "&password=" + md5_hex(password) +
         "&vercode=" + web::url_encode(code, true, true) + "&savedate=0";
}

std::string page_token(const std::string& page) { return web::text_between(page, "basecrsfcode:'", "'"); }

SignInResult sign_in_requests(const std::string& user_name, const std::string& password,
                              const std::string& code) {
  SignInResult result;
  std::string raw = post(web::service::kSignIn, sign_in_body(user_name, password, code));
  if (raw.empty()) {
    result.message = no_reply_message();
    return result;
  }
  std::string reply = web::service::decode_reply(raw, web::service::kSignIn);
  if (web::json_field(reply, "code") != "0") {
    result.message = web::decode_u_escapes(web::json_field(reply, "msg"));
    return result;
  }

  shell::SessionState& session = shell::session();
  std::string page = web::service::decode_reply(get(web::service::kUserCentre), web::service::kUserCentre);
  session.csrf_token = page_token(page);
  if (session.csrf_token.empty()) {
    result.kind = SignInResult::Kind::NoPageToken;
    return result;
  }

  std::string membership = web::service::decode_reply(
      post(web::service::kMembership, "csrfToken=" + web::url_encode(session.csrf_token, true, true)),
      web::service::kMembership);
  result.user_group = web::decode_u_escapes(web::json_field(membership, "levename"));
  session.vip_expiry = web::json_field(membership, "utime");
  session.is_vip = result.user_group == web::gbk("VIP会员") ? 1 : 0;
  result.kind = SignInResult::Kind::SignedIn;
  return result;
}

}  // namespace account
