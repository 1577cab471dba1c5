// The captcha picture of the login or the register page.
#pragma once

#include <string>

#include "shell/shared_cookie_string.h"

namespace account {

// Fetches a new captcha; the reply's cookies are merged into `cookies`, which ties the code
// to the later request that carries the same string. Returns the picture bytes as sent
// (empty when the request failed).
std::string fetch_captcha(shell::SharedCookieString& cookies);

}  // namespace account
