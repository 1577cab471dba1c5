// Merging the cookies a reply set into the caller's cookie string.
//
// A cookie string is name=value items joined by "; ". The merged string lists the reply's
// cookies first, in the reply's order, then the old cookies the reply did not name, in their
// old order; spaces are removed, items ending in "=deleted" are dropped, and an item that
// repeats an earlier one byte for byte is kept once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/shared_cookie_string.h"

namespace web {

// Rewrites both arguments: reply_cookies loses its spaces; cookie_string becomes the merged
// text, which is also returned.
std::string merge_cookie_strings(std::string& cookie_string, std::string& reply_cookies);

// The read, merge and store of a shared cookie string as one step under its lock, for the
// end of a request. reply_cookies receives the merged text as well (the request's
// reply-cookies output after a merge); the merged text is returned.
std::string merge_reply_cookies(shell::SharedCookieString& cookie_string, std::string& reply_cookies);

// The part of the item before its first "=", trimmed; an item without "=" is a name by itself.
std::string cookie_name(std::string_view item);
// Whether some item has exactly this cookie name (names are case-sensitive).
bool has_cookie_named(const std::vector<std::string>& items, std::string_view name);
// 1-based position of the first item equal to `item`, byte for byte; -1 when none.
long find_item(const std::vector<std::string>& items, std::string_view item);
// The text split at the separator, each item kept at its first occurrence, joined again.
std::string join_unique(std::string_view text, std::string_view separator);

}  // namespace web
