// The captcha picture of the login or the register page.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/session_state.h"
#include "shell/shared_cookie_string.h"

namespace account {

// Fetches a new captcha; the reply's cookies are merged into `cookies`, which ties the code
// to the later request that carries the same string. Returns the picture bytes as sent
// (empty when the request failed).
std::string fetch_captcha(shell::SharedCookieString& cookies);

// Starts fetching the login captcha (with the session's cookie string) on a worker thread,
// so that the request overlaps the start-up of the windowing system. The worker keeps the
// session alive until its request ends. `then`, when given, runs on the same worker once
// the reply is in, so that what the opening asks next follows the captcha on the wire.
void prefetch_login_captcha(std::shared_ptr<shell::SessionState> session, std::function<void()> then = {});
// The login captcha: the prefetched one when a prefetch was started (waiting for it), else
// a fresh fetch with the session's cookie string. Either way exactly one request per call.
std::string login_captcha(shell::SessionState& session);

}  // namespace account
