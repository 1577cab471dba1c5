// The three requests of a sign-in, without any window: the login form, the user-centre
// page that carries the page token, and the membership details. Fills the session record;
// the window shows what the result says.
#pragma once

#include <string>

#include "shell/session_state.h"

namespace account {

// "username=<user>&password=<md5>&vercode=<code>&savedate=0", user and code percent-encoded.
std::string sign_in_body(const std::string& user_name, const std::string& password, const std::string& code);

// Page token of the user-centre page: between "basecrsfcode:'" and the next "'".
std::string page_token(const std::string& page);

struct SignInResult {
  enum class Kind {
    Refused,      // the service said no (or did not answer): `message` is for the user
    NoPageToken,  // the user-centre page carried no token: the program must end at once
    SignedIn,     // session filled: `user_group` names the membership
  };
  Kind kind = Kind::Refused;
  std::string message;     // GBK, for Refused
  std::string user_group;  // GBK, escape-decoded "levename", for SignedIn
};

// "【<group>】<user>,欢迎您回来！": the greeting after a sign-in.
std::string welcome_message(const std::string& user_group, const std::string& user_name);

// Shown when the service accepted the sign-in but its user-centre page carried no page
// token: "登录未能完成，请稍后重新打开程序再试。"
std::string sign_in_unfinished_message();

// Runs the sign-in against the service with the session's cookie string. On success it has
// written csrf_token, vip_expiry and is_vip of the session, in that order.
SignInResult sign_in_requests(shell::SessionState& session, const std::string& user_name,
                              const std::string& password, const std::string& code);

}  // namespace account
