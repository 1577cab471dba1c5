// The two small exchanges of the workspace: the periodic check that the sign-in is still
// valid, and the daily check-in. Both use the session's cookies and run on the calling
// thread, blocking it for the length of the request (the window calls them on a worker).
#pragma once

#include <string>

#include "shell/session_state.h"
#include "web/service_call.h"

namespace workspace {

inline constexpr int kWatchdogPeriodMs = 60000;

// The page token as it ends the watchdog query: percent-encoded so "+", "/" or "&" in it
// cannot change the query.
std::string watchdog_query(const std::string& csrf_token);

// True when the (already GBK) watchdog reply says the sign-in is valid: "code" is "0".
bool sign_in_valid(const std::string& reply);

enum class SessionCheck {
  Valid,        // the service says the sign-in holds
  Over,         // the service answered, and not with "code" "0": the program ends
  Unreachable,  // no reply at all: the check is tried again at the next tick
};

SessionCheck session_check_result(const web::service::ServiceReply& reply);

// Sends the watchdog request with the session's token and cookies.
SessionCheck check_sign_in(shell::SessionState& session);

// The status line while the service cannot be reached, and its longer explanation.
std::string unreachable_status();       // "无法连接，稍后重试"
std::string unreachable_explanation();  // "无法连接到服务器，一分钟后将重新检查登录状态。"

// "你的登录已到期，或已在其它地方登录"
std::string signed_out_message();

// The message to show for a check-in reply: its "msg" with the escapes decoded; when there
// is nothing to read, what kept the reply away; never empty.
std::string check_in_message(const web::service::ServiceReply& reply);

// Sends the check-in and returns the message to show.
std::string check_in(shell::SessionState& session);

}  // namespace workspace
