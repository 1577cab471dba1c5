/*
 * Starts just past the first `left` and walks the GBK text one character at a time, passing over
 * escapes, until `right` matches.
 */
#include "web/json_text.h"

#include "shell/text.h"

namespace web {

std::string json_string_between(std::string_view text, std::string_view left, std::string_view right) {
  const long at_left = text::find(text, left);
  if (at_left == -1 || left.empty() || right.empty()) return {};
  // find counts from 1, so a 4-byte `left` found at 1 gives start = 0 + 4, the first byte after
  // it.
  const std::size_t start = static_cast<std::size_t>(at_left - 1) + left.size();
  std::size_t i = start;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\\') {
      // The escaped character is passed over whole, a double-byte one included.
      i += 1;
      if (i < text.size()) i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
      continue;
    }
    if (text.substr(i, right.size()) == right) return std::string(text.substr(start, i - start));
    // A byte of 0x80 or more takes its trail byte along, so a trail byte equal to a backslash or
    // quote is never tested on its own.
    i += byte >= 0x80 ? 2 : 1;
  }
  return {};
}

}  // namespace web
