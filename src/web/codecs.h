// Percent-encoding and \u-escape decoding of the service's texts. All pure functions, safe
// on any thread. The code-page conversions they build on are the shell's (shell/code_pages.h).
#pragma once

#include <string>
#include <string_view>

namespace web {

std::string url_encode(std::string_view text, bool keep_unreserved = false, bool as_utf8 = false);

// Turns a JSON string value, exactly as the reply carries it, into GBK text: the body of a
// single-quoted literal evaluated by ECMAScript 3rd-edition rules, then unescape().
// Evaluated by our own code; reply text never reaches a script engine.
std::string decode_u_escapes(std::string_view text);

}  // namespace web
