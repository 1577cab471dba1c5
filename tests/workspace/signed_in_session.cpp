/*
 * Empties a session record and signs it in the way the client does. It sends the client's own
 * captcha request, then its sign-in request, using the code the reference service reads back from
 * that captcha's cookies. new_signed_in_session runs the same steps on a fresh shared record and
 * drops the user group.
 */
#include "signed_in_session.h"

#include <stdexcept>

#include "account/captcha_request.h"
#include "account/sign_in_flow.h"

namespace workspace_test {

std::string sign_in_session(shell::SessionState& session, const testsupport::ReferenceService& svc,
                            const std::string& user, const std::string& password) {
  // Cleared first so the captcha cookie, and the code looked up from it, belong to this sign-in
  // alone.
  session.cookies.assign({});
  session.csrf_token.clear();
  session.vip_expiry.clear();
  session.is_vip.store(0);

  if (account::fetch_captcha(session.cookies).empty()) throw std::runtime_error("captcha request failed");
  const std::string code = svc.captcha_code(session.cookies.snapshot());
  const account::SignInResult result = account::sign_in_requests(session, user, password, code);
  if (result.kind != account::SignInResult::Kind::SignedIn)
    throw std::runtime_error("sign-in of " + user + " refused: " + result.message);
  return result.user_group;
}

std::shared_ptr<shell::SessionState> new_signed_in_session(const testsupport::ReferenceService& svc,
                                                           const std::string& user, const std::string& password) {
  auto session = std::make_shared<shell::SessionState>();
  sign_in_session(*session, svc, user, password);
  return session;
}

}  // namespace workspace_test
