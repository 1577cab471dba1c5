// The two small exchanges of the workspace: the periodic check that the sign-in is still
// valid, and the daily check-in. Both use the session's cookies and run on the calling
// thread (the UI thread), blocking it for the length of the request.
#pragma once

#include <string>

#include "web/service_call.h"

namespace workspace {

inline constexpr int kWatchdogPeriodMs = 60000;

// The page token as it ends the watchdog query: percent-encoded so "+", "/" or "&" in it
// cannot change the query.
std::string watchdog_query(const std::string& csrf_token);

// True when the (already GBK) watchdog reply says the sign-in is valid: "code" is "0".
bool sign_in_valid(const std::string& reply);

// Sends the watchdog request with the session's token and cookies.
bool check_sign_in();

// "你的登录已到期，或已在其它地方登录"
std::string signed_out_message();

// The message to show for a check-in reply: its "msg" with the escapes decoded; when there
// is nothing to read, what kept the reply away.
std::string check_in_message(const web::service::ServiceReply& reply);

// Sends the check-in and returns the message to show.
std::string check_in();

}  // namespace workspace
