// Percent-encoding and \u-escape decoding of the service's texts. All pure functions, safe
// on any thread. The code-page conversions they build on are the shell's (shell/code_pages.h).
#pragma once

#include <string>
#include <string_view>

namespace web {

// How url_encode writes the text. By default every byte becomes "%XX", the GBK bytes as they are.
struct UrlEncoding {
  bool keep_unreserved = false;  // letters, digits, "-" and "." stay as they are
  bool as_utf8 = false;          // the GBK text is converted to UTF-8 first
};
// A value of a form or query that the service reads: UTF-8, unreserved characters kept.
inline constexpr UrlEncoding kFormValue{.keep_unreserved = true, .as_utf8 = true};

std::string url_encode(std::string_view text, UrlEncoding encoding = {});

// Turns a JSON string value, exactly as the reply carries it, into GBK text: the body of a
// single-quoted literal evaluated by ECMAScript 3rd-edition rules, then unescape().
// Evaluated by our own code; reply text never reaches a script engine.
std::string decode_u_escapes(std::string_view text);

}  // namespace web
