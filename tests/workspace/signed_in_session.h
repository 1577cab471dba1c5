// Signs the process's session in against the reference service through the client's own
// captcha and sign-in requests, as the sign-in window does.
#pragma once

#include <string>

#include "support/reference_service.h"

namespace workspace_test {

// Empties the session first. Returns the user group (GBK); throws std::runtime_error when
// the service refuses.
std::string sign_in_session(const testsupport::ReferenceService& svc, const std::string& user,
                            const std::string& password);

}  // namespace workspace_test
