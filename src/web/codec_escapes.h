// The general route of escape decoding, step by step (text replacements, GBK decoding,
// the string literal, unescape(), the UTF-16LE fallback). decode_u_escapes takes a
// one-pass shortcut for plain ASCII replies and this route for everything else; the fuzz
// target checks that both give the same text.
#pragma once

#include <string>
#include <string_view>

namespace web {

std::string decode_u_escapes_general(std::string_view text);

}  // namespace web
