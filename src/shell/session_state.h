// The one process-wide record of the sign-in, and the updater's process-wide texts.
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

// The process-wide instance.
SessionState& session();

// Text of the update manifest as fetched at start-up (empty when the fetch failed).
std::string& update_manifest();

// Empties the texts of the session and the manifest: the end-of-program clean-up.
void release_session_texts();

}  // namespace shell
