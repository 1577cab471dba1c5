// The two pieces of script string handling that escape decoding needs, done by hand so
// that no reply text ever reaches a script engine: the value of a single-quoted string
// literal body under ECMAScript 3rd-edition rules (legacy octal escapes included), and
// the global unescape() function.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace web::ecma {

// Value of `body` placed between two apostrophes. Empty optional when that would not be a
// valid literal: a line terminator, an unescaped apostrophe (which would end the literal
// early) or a backslash at the very end (which would escape the closing quote).
std::optional<std::u16string> single_quoted_literal_value(std::u16string_view body);

// unescape(): "%uXXXX" gives that code unit, "%XX" the character of that code, and any
// other "%" stays as it is.
std::u16string unescape(std::u16string_view text);

// The code units that escape decoding gives for a reply that is plain ASCII: the text
// replacements before the evaluation, the literal and unescape() in one pass. Covers the
// replies the service sends (\uXXXX, the single-character escapes, CR LF, apostrophes);
// gives an empty optional for anything else (a "%", an escape that makes one, an invalid
// literal), which then takes the general route.
std::optional<std::u16string> evaluate_ascii_reply(std::string_view ascii);

}  // namespace web::ecma
