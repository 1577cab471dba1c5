#include "account/registration.h"

#include "shell/code_pages.h"
#include "web/codecs.h"
#include "web/reply_readers.h"
#include "web/service_call.h"

namespace account {

std::string first_missing_field_message(const RegistrationForm& form) {
  if (form.account.empty()) return text::gbk("请输入您要注册的账号。");
  if (form.password.empty()) return text::gbk("请输入您注册账号的密码。");
  if (form.email.empty()) return text::gbk("请输入您要设定的邮箱地址。");
  if (form.code.empty()) return text::gbk("请输入验证码信息。");
  return {};
}

std::string registration_body(const RegistrationForm& form) {
  // Every value is encoded: raw, an "&" or "=" would rewrite the form, and a "+" or "%" in
  // the password would make the service store another password than the one typed.
  const std::string password = web::url_encode(form.password, web::kFormValue);
  return "username=" + web::url_encode(form.account, web::kFormValue) + "&password=" + password +
         "&passwords=" + password + "&email=" + web::url_encode(form.email, web::kFormValue) +
         "&vercode=" + web::url_encode(form.code, web::kFormValue);
}

RegistrationResult register_account(shell::SharedCookieString& register_cookies, const RegistrationForm& form) {
  const web::service::ServiceReply reply =
      web::service::call_service(web::service::kRegister, register_cookies, registration_body(form));
  RegistrationResult result;
  result.accepted = web::service::reply_code(reply) == "0";
  result.message = web::service::reply_message(reply);
  return result;
}

}  // namespace account
