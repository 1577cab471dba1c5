#include "web/reply_readers.h"

#include "web/blank_lines.h"
#include "web/member_bytes.h"
#include "shell/gbk_chars.h"
#include "shell/text.h"

namespace web {
namespace {

// "#引号" in GBK: markers may write their double quotes this way.
constexpr std::string_view kQuotePlaceholder = "#\xD2\xFD\xBA\xC5";

// Index of the last "}" that is a character of its own, searched from the end.
size_t last_boundary_close_brace(std::string_view s) {
  for (size_t j = s.size(); j-- > 0;) {
    if (s[j] == '}' && text::at_char_boundary(s, j)) return j;
  }
  return std::string_view::npos;
}

// A run of plain bytes this long is worth looking for the key before it is copied.
constexpr size_t kLongRun = 4096;

}  // namespace

// The reply is flattened into members "key:value" without quotes or braces and the first
// member holding key + ":" gives the value. The steps (drop the quotes, keep what lies
// between the first "{" and the last "}", drop the braces, split at ",") all remove or cut
// at whole one-byte characters, so they are done here in one pass over the reply, with the
// character boundaries of the reply itself.
std::string json_field(std::string_view reply, std::string_view key) {
  const long open = text::find(reply, "{");
  const size_t close = last_boundary_close_brace(reply);
  if (open == -1 || close == std::string_view::npos || close < static_cast<size_t>(open)) return {};

  const auto* s = reinterpret_cast<const unsigned char*>(reply.data());
  const size_t end = close;
  const std::string_view inside = reply.substr(0, end);  // a character cannot run past the "}"
  std::string probe(key);
  probe.push_back(':');
  std::string member;
  bool looked_early = false;               // whether the key was looked for before a long run
  bool only_value = false;                 // the member's bytes before its value are gone
  size_t i = static_cast<size_t>(open);  // the byte after the "{"
  while (true) {
    const size_t run = i + plain_member_bytes(s + i, end - i);
    if (!looked_early && run - i >= kLongRun) {
      // Before a long run goes in: when the key is already there, the member's bytes before
      // the value are dropped now, so the value is never moved once it is long.
      looked_early = true;
      const long at = text::find(member, probe);
      if (at != -1) {
        member.erase(0, static_cast<size_t>(at) - 1 + probe.size());
        only_value = true;
      }
    }
    member.append(reply.data() + i, run - i);
    i = run;
    if (i < end && text::starts_double_byte(s[i])) {
      const size_t width = text::char_width(inside, i);
      member.append(reply.data() + i, width);
      i += width;
      continue;
    }
    if (i >= end || s[i] == ',') {
      const long at = only_value ? 1 : text::find(member, probe);
      if (at != -1) {
        // The value is the rest of the member; it is cleaned where it lies.
        size_t begin = only_value ? 0 : static_cast<size_t>(at) - 1 + probe.size();
        size_t value_end = member.size();
        const std::string_view line_end = "\r\n";
        if (value_end - begin >= 2 && std::string_view(member).substr(begin, 2) == line_end) begin += 2;
        if (value_end - begin >= 2 && std::string_view(member).substr(value_end - 2) == line_end) value_end -= 2;
        keep_without_blank_lines(member, begin, value_end);
        return member;
      }
      if (i >= end) return {};
      member.clear();
      looked_early = false;
    }
    ++i;  // past the comma, or past a quote or brace, which the flattening drops
  }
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
