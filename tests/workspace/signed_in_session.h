// Signs a session record in against the reference service through the client's own
// captcha and sign-in requests, as the sign-in window does.
#pragma once

#include <memory>
#include <string>

#include "shell/session_state.h"
#include "support/reference_service.h"

namespace workspace_test {

// Empties the session first. Returns the user group (GBK); throws std::runtime_error when
// the service refuses.
std::string sign_in_session(shell::SessionState& session, const testsupport::ReferenceService& svc,
                            const std::string& user, const std::string& password);

// A new record, signed in as above.
std::shared_ptr<shell::SessionState> new_signed_in_session(const testsupport::ReferenceService& svc,
                                                           const std::string& user, const std::string& password);

}  // namespace workspace_test
