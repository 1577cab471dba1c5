/*
 * Empties the cookie strings under their locks; swapping with empty strings frees the token
 * buffers.
 */
#include "shell/session_state.h"

namespace shell {

void release_session_texts(SessionState& state) {
  state.cookies.assign({});
  state.register_cookies.assign({});
  std::string().swap(state.csrf_token);
  std::string().swap(state.vip_expiry);
}

}  // namespace shell
