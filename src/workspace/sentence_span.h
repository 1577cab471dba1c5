// A selection of the after box widened to whole sentences, for rewriting those sentences
// alone. Works on the box's UTF-16 text (line feeds), where the selection lives.
#pragma once

#include <cstddef>
#include <string>

namespace workspace {

struct BoxRange {
  std::size_t start = 0;
  std::size_t length = 0;
  bool operator==(const BoxRange&) const = default;
};

// The sentences the selection [start, end) touches: from just after the sentence end (。！？；
// !?; or a line feed) before it, leading spaces left out, through the next sentence end with
// its closing quotes or brackets (a line feed itself stays out). Empty when the selection is
// empty or holds only spaces and line breaks.
BoxRange widen_to_sentences(const std::u16string& text, std::size_t start, std::size_t end);

// "所选 186 字，将发送 1 次改写请求（按字数扣除积分），是否继续？" (GBK).
std::string selection_question(long chars);

}  // namespace workspace
