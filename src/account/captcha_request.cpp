#include "account/captcha_request.h"

#include "web/service_api.h"
#include "web/web_request.h"

namespace account {

std::string fetch_captcha(shell::SharedCookieString& cookies) {
  web::WebRequestOptions options;
  options.method = 0;
  options.cookie_string = &cookies;
  return web::web_request(web::service::url(web::service::kCaptcha.path), options);
}

}  // namespace account
