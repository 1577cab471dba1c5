// Registration of a new account from the register page: the checks on the four boxes and
// the one request, without any window.
#pragma once

#include <string>

#include "shell/shared_cookie_string.h"

namespace account {

struct RegistrationForm {
  std::string account;   // GBK
  std::string password;  // GBK, sent as typed (twice)
  std::string email;     // GBK
  std::string code;      // GBK
};

// Message for the first empty box, in the order account, password, e-mail, code; empty
// text when all four hold something (blanks count as content).
std::string first_missing_field_message(const RegistrationForm& form);

// The form body: every value percent-encoded as UTF-8.
std::string registration_body(const RegistrationForm& form);

struct RegistrationResult {
  bool accepted = false;  // "code" was exactly "0"
  std::string message;    // GBK: the service's escape-decoded "msg", or the no-reply message
};

// Sends the registration with the register page's cookie string.
RegistrationResult register_account(shell::SharedCookieString& register_cookies, const RegistrationForm& form);

}  // namespace account
