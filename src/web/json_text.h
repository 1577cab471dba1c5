// Cutting a string value out of a JSON reply by its markers, where the end marker begins
// with the closing quote ("\"}"): the end is the first such marker whose quote is not
// escaped, so a value holding \"} (a quoted snippet, a quotation before a brace) is cut
// whole. The text is GBK: a backslash inside a double-byte character escapes nothing.
#pragma once

#include <string>
#include <string_view>

namespace web {

// The text after the first `left` up to the first unescaped `right` (which starts with a
// quote); empty text when either is missing. Escapes are left as they are.
std::string json_string_between(std::string_view text, std::string_view left, std::string_view right);

}  // namespace web
