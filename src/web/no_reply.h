// Why an exchange brought no reply at all, and what the user is told about it.
#pragma once

#include <string>

namespace web {

enum class NoReplyReason {
  None,                    // a reply arrived
  CannotConnect,           // the name did not resolve, or the connection was refused
  ConnectionLost,          // the connection broke before the reply was complete
  TimedOut,                // a phase of the exchange went past its time limit
  SecureConnectionFailed,  // TLS handshake failed or the certificate was not trusted
  ReplyTooLarge,           // the reply body went past the size limit
  RedirectRefused,         // a redirect led somewhere the client does not follow
  Stopped,                 // the caller stopped waiting for the reply
  Other,                   // anything else (the request could not even be set up)
};

// The message for the user (GBK), one per reason; empty for None.
std::string no_reply_message(NoReplyReason reason);

}  // namespace web
