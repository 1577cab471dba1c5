#include "signed_in_session.h"

#include <stdexcept>

#include "account/captcha_request.h"
#include "account/sign_in_flow.h"
#include "shell/session_state.h"

namespace workspace_test {

std::string sign_in_session(const testsupport::ReferenceService& svc, const std::string& user,
                            const std::string& password) {
  shell::SessionState& session = shell::session();
  session.cookies.assign({});
  session.csrf_token.clear();
  session.vip_expiry.clear();
  session.is_vip.store(0);

  if (account::fetch_captcha(session.cookies).empty()) throw std::runtime_error("captcha request failed");
  const std::string code = svc.captcha_code(session.cookies.snapshot());
  const account::SignInResult result = account::sign_in_requests(user, password, code);
  if (result.kind != account::SignInResult::Kind::SignedIn)
    throw std::runtime_error("sign-in of " + user + " refused: " + result.message);
  return result.user_group;
}

}  // namespace workspace_test
