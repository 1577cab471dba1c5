#include "shell/session_state.h"

namespace shell {

// Both records are created on first use and never destroyed: the process ends with
// std::_Exit, and a worker still inside a request may touch the cookie strings until then.
SessionState& session() {
  static SessionState* const instance = new SessionState;
  return *instance;
}

std::string& update_manifest() {
  static std::string* const instance = new std::string;
  return *instance;
}

void release_session_texts() {
  SessionState& state = session();
  state.cookies.assign({});
  state.register_cookies.assign({});
  std::string().swap(state.csrf_token);
  std::string().swap(state.vip_expiry);
  std::string().swap(update_manifest());
}

}  // namespace shell
