// Merging the cookies a reply set into the caller's cookie string.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace web {

// Rewrites both arguments: reply_cookies loses its spaces; cookie_string becomes the merged
// text, which is also returned.
std::string merge_cookie_strings(std::string& cookie_string, std::string& reply_cookies);

std::string cookie_name(std::string_view item);
bool has_cookie_named(const std::vector<std::string>& items, std::string_view name);
// 1-based position of the first item equal to `item`, byte for byte; -1 when none.
long find_item(const std::vector<std::string>& items, std::string_view item);
std::string join_unique(std::string_view text, std::string_view separator);

}  // namespace web
