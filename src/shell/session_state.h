// The record of one sign-in. The conductor owns the one the program uses and hands it to the
// windows it opens; the flows that need it take it as a parameter.
#pragma once

#include <atomic>
#include <string>

#include "shell/shared_cookie_string.h"

namespace shell {

struct SessionState {
  SharedCookieString cookies;           // cookies of the signed-in user
  std::string csrf_token;               // page token of the user-centre page
  std::string vip_expiry;               // "utime" exactly as the service sent it
  std::atomic<int> is_vip{0};           // 1 when the user group is exactly "VIP会员" (GBK)
  SharedCookieString register_cookies;  // cookies of the register page
};

// Empties the texts of the session: the end-of-program clean-up.
void release_session_texts(SessionState& state);

}  // namespace shell
