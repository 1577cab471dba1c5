// The clean-up of a reply value: blank lines go. A blank line is a line feed, then white
// space up to the last carriage return before the next byte that is not white space, as
// the pattern "\n\s*\r" replaced by nothing leaves the text (a line feed that is the second
// byte of a double-byte character starts nothing).
#pragma once

#include <cstddef>
#include <string>

namespace web {

// Makes `text` the bytes text[begin, end) with their blank lines removed, working in place.
void keep_without_blank_lines(std::string& text, std::size_t begin, std::size_t end);

}  // namespace web
