// GBK text cut into the words ICU's dictionary-based word breaker finds (Chinese words,
// English words, numbers) and the runs of punctuation and white space between them. The
// breaker works on UTF-16; every boundary is mapped back to a GBK byte offset that starts a
// character, so a segment never begins or ends inside a double-byte character.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace workspace {

struct WordSegment {
  std::size_t start = 0;   // byte offset in the GBK text
  std::size_t length = 0;  // bytes, never 0
  long chars = 0;          // UTF-16 units, as text::char_count counts them
  bool is_word = false;    // false: punctuation, white space or a symbol
};

// Every byte of the text (up to its first zero byte) belongs to exactly one segment, in order.
std::vector<WordSegment> word_segments(std::string_view gbk_text);

}  // namespace workspace
