#include "account/sign_in_flow.h"

#include "account/password_digest.h"
#include "shell/code_pages.h"
#include "web/codecs.h"
#include "web/reply_readers.h"
#include "web/service_call.h"

namespace account {

namespace service = web::service;

std::string sign_in_body(const std::string& user_name, const std::string& password, const std::string& code) {
  // The name and the code are percent-encoded so that "&", "=", "+" or "%" in them cannot
  // change the form; the password is only ever sent as its digest.
  return "username=" + web::url_encode(user_name, web::kFormValue) + "&password=" + md5_hex(password) +
         "&vercode=" + web::url_encode(code, web::kFormValue) + "&savedate=0";
}

std::string page_token(const std::string& page) { return web::text_between(page, "basecrsfcode:'", "'"); }

std::string welcome_message(const std::string& user_group, const std::string& user_name) {
  return text::gbk("【") + user_group + text::gbk("】") + user_name + text::gbk(",欢迎您回来！");
}

std::string sign_in_unfinished_message() { return text::gbk("登录未能完成，请稍后重新打开程序再试。"); }

SignInResult sign_in_requests(shell::SessionState& session, const std::string& user_name,
                              const std::string& password, const std::string& code) {
  SignInResult result;
  const service::ServiceReply reply =
      service::call_service(service::kSignIn, session.cookies, sign_in_body(user_name, password, code));
  if (service::reply_code(reply) != "0") {
    result.message = service::reply_message(reply);
    return result;
  }

  session.csrf_token = page_token(service::call_service(service::kUserCentre, session.cookies).body);
  if (session.csrf_token.empty()) {
    result.kind = SignInResult::Kind::NoPageToken;
    return result;
  }

  const std::string membership =
      service::call_service(service::kMembership, session.cookies,
                            "csrfToken=" + web::url_encode(session.csrf_token, web::kFormValue))
          .body;
  // Both are shown: the group in the welcome box and on the window, the expiry beside it.
  result.user_group = service::shown_reply_text(web::decode_u_escapes(web::json_field(membership, "levename")));
  session.vip_expiry = service::shown_reply_text(web::json_field(membership, "utime"));
  session.is_vip = result.user_group == text::gbk("VIP会员") ? 1 : 0;
  result.kind = SignInResult::Kind::SignedIn;
  return result;
}

}  // namespace account
