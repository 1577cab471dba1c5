#include "web/reply_readers.h"

#include "regex/regex_wrapper.h"
#include "shell/text.h"

namespace web {
namespace {

// "#引号" in GBK: markers may write their double quotes this way.
constexpr std::string_view kQuotePlaceholder = "#\xD2\xFD\xBA\xC5";

size_t char_width(std::string_view s, size_t i) {
  return (static_cast<unsigned char>(s[i]) >= 0x80 && i + 1 < s.size()) ? 2 : 1;
}

// Blank lines inside a value: a line feed, a run of white space, a carriage return.
constexpr std::string_view kBlankLinePattern = R"(\n\s*\r)";

std::string clean_value(std::string value) {
  if (value.size() >= 2 && value.compare(0, 2, "\r\n") == 0) value.erase(0, 2);
  if (value.size() >= 2 && value.compare(value.size() - 2, 2, "\r\n") == 0) value.erase(value.size() - 2);
  regex::RegexWrapper blank_lines;
  blank_lines.Create(kBlankLinePattern, value);
  return blank_lines.Replace("");
}

}  // namespace

// The reply is flattened into members "key:value" without quotes or braces and the first
// member holding key + ":" gives the value. The steps (drop the quotes, keep what lies
// between the first "{" and the last "}", drop the braces, split at ",") all remove or cut
// at whole one-byte characters, so they are done here in one pass over the reply, with the
// character boundaries of the reply itself.
std::string json_field(std::string_view reply, std::string_view key) {
  size_t first_open = std::string_view::npos;
  size_t last_close = std::string_view::npos;
  for (size_t i = 0; i < reply.size(); i += char_width(reply, i)) {
    if (reply[i] == '{' && first_open == std::string_view::npos) first_open = i;
    if (reply[i] == '}') last_close = i;
  }
  if (first_open == std::string_view::npos || last_close == std::string_view::npos || last_close < first_open)
    return {};

  std::string probe(key);
  probe.push_back(':');
  std::string member;
  for (size_t i = first_open + 1; i <= last_close; i += char_width(reply, i)) {
    const char c = reply[i];
    const bool member_ends = (i == last_close) || c == ',';
    if (member_ends) {
      const long at = text::find(member, probe);
      if (at != -1) return clean_value(member.substr(static_cast<size_t>(at) - 1 + probe.size()));
      member.clear();
      continue;
    }
    if (char_width(reply, i) == 2) {
      member.append(reply.substr(i, 2));
    } else if (c != '"' && c != '{' && c != '}') {
      member.push_back(c);
    }
  }
  return {};
}

std::string text_between(std::string_view text, std::string_view left, std::string_view right, long start,
                         bool ignore_case) {
  const std::string left_marker = text::replace_all(left, kQuotePlaceholder, "\"");
  const std::string right_marker = text::replace_all(right, kQuotePlaceholder, "\"");
  const long at_left = text::find(text, left_marker, start < 1 ? 1 : start, ignore_case);
  if (at_left == -1) return {};
  const long after_left = at_left + static_cast<long>(left_marker.size());
  const long at_right = text::find(text, right_marker, after_left, ignore_case);
  if (at_right == -1) return {};
  return std::string(text.substr(static_cast<size_t>(after_left - 1), static_cast<size_t>(at_right - after_left)));
}

std::string shift_bytes(std::string_view text, int amount, int direction) {
  const long long signed_amount = direction == 1 ? static_cast<long long>(amount) : -static_cast<long long>(amount);
  const int step = static_cast<int>((signed_amount % 256 + 256) % 256);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto shifted = static_cast<char>((static_cast<unsigned char>(c) + step) % 256);
    if (shifted == '\0') break;  // the text ends at a byte that became zero
    out.push_back(shifted);
  }
  return out;
}

}  // namespace web
