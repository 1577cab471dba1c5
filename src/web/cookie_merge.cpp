/*
 * Merges cookie strings as text. Both strings lose their spaces and are split at semicolons, and
 * each old item whose name no reply item has is appended after the reply's items. Items ending in
 * "=deleted" are dropped, the rest are joined by "; ", and join_unique removes byte-for-byte
 * repeats. merge_reply_cookies runs the same merge inside the shared string's update call.
 */
#include "web/cookie_merge.h"

#include "shell/text.h"

namespace web {
namespace {

constexpr std::string_view kFullWidthSpace = "\xA1\xA1";
constexpr std::string_view kDeletedMarker = "=deleted";

// Removes ASCII spaces and the two-byte full-width space, so the items split at ";" later carry no
// leading space.
std::string without_spaces(std::string_view subject) {
  return text::replace_all(text::replace_all(subject, " ", ""), kFullWidthSpace, "");
}

bool marks_deleted(std::string_view item) {
  return item.size() >= kDeletedMarker.size() &&
         item.substr(item.size() - kDeletedMarker.size()) == kDeletedMarker;
}

}  // namespace

std::string cookie_name(std::string_view item) {
  const long equals = text::find(item, "=");
  if (equals < 0) return text::trim(item);
  return text::trim(item.substr(0, static_cast<size_t>(equals - 1)));
}

bool has_cookie_named(const std::vector<std::string>& items, std::string_view name) {
  for (const auto& item : items) {
    if (cookie_name(item) == name) return true;
  }
  return false;
}

long find_item(const std::vector<std::string>& items, std::string_view item) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == item) return static_cast<long>(i) + 1;
  }
  return -1;
}

// The separator after the last kept item is cut off; e.g. "a; b; a" with "; " gives "a; b".
std::string join_unique(std::string_view text, std::string_view separator) {
  std::vector<std::string> kept;
  std::string joined;
  for (auto& item : text::split(text, separator)) {
    if (find_item(kept, item) != -1) continue;
    joined += item;
    joined += separator;
    kept.push_back(std::move(item));
  }
  if (!joined.empty()) joined.resize(joined.size() - separator.size());
  return joined;
}

std::string merge_cookie_strings(std::string& cookie_string, std::string& reply_cookies) {
  cookie_string = without_spaces(cookie_string);
  reply_cookies = without_spaces(reply_cookies);

  std::vector<std::string> merged = text::split(reply_cookies, ";");
  // Checked against the list as it grows: of two old items with one name only the first
  // can join.
  for (auto& old_item : text::split(cookie_string, ";")) {
    if (!has_cookie_named(merged, cookie_name(old_item))) merged.push_back(std::move(old_item));
  }

  std::string result;
  for (const auto& item : merged) {
    // A deleted item is dropped only after the name check, so it still keeps an older cookie with
    // its name out of the result.
    if (marks_deleted(item)) continue;
    result += item;
    result += "; ";
  }
  if (!result.empty()) result.resize(result.size() - 2);
  result = join_unique(result, "; ");

  cookie_string = result;
  return result;
}

std::string merge_reply_cookies(shell::SharedCookieString& cookie_string, std::string& reply_cookies) {
  std::string merged = cookie_string.update(
      [&reply_cookies](std::string& current) { return merge_cookie_strings(current, reply_cookies); });
  reply_cookies = merged;
  return merged;
}

}  // namespace web
