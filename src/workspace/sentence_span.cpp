/*
 * Widens a selection in the after box's UTF-16 text to whole sentences, and words the question
 * asked before that selection is sent. Sentence ends, closing quotes and spaces are each
 * recognised by membership in a fixed set of characters.
 */
#include "workspace/sentence_span.h"

#include <algorithm>
#include <string_view>

#include "shell/code_pages.h"

namespace workspace {
namespace {

bool ends_sentence(char16_t c) {
  return std::u16string_view(u"。！？；!?;\n").find(c) != std::u16string_view::npos;
}

bool closes_quote(char16_t c) { return std::u16string_view(u"”’」』）)】》\"'").find(c) != std::u16string_view::npos; }

bool is_space(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u3000'; }

}  // namespace

BoxRange widen_to_sentences(const std::u16string& text, std::size_t start, std::size_t end) {
  // Clamping first keeps an end past the text, or a start past the end, from indexing out of
  // range.
  end = std::min(end, text.size());
  start = std::min(start, end);
  // Spaces and line breaks at the selection's edges choose no sentence.
  while (start < end && is_space(text[start])) ++start;
  while (end > start && is_space(text[end - 1])) --end;
  if (start == end) return {};
  while (start > 0 && !ends_sentence(text[start - 1])) --start;
  while (start < end && is_space(text[start])) ++start;
  // Through the end of the sentence that holds the selection's last character.
  const bool ends_already =
      ends_sentence(text[end - 1]) || (closes_quote(text[end - 1]) && end >= 2 && ends_sentence(text[end - 2]));
  // Example: with "甲。乙丙" and the selection covering only "乙" ([2,3)), the start stays at 2 because
  // "。" precedes it. The end runs to 4, since no sentence end follows, which gives {2, 2}.
  if (!ends_already) {
    while (end < text.size() && !ends_sentence(text[end])) ++end;
    // A punctuation mark that ends the sentence is taken into the range, but a line feed is left
    // out.
    if (end < text.size() && text[end] != u'\n') ++end;
  }
  while (end < text.size() && closes_quote(text[end])) ++end;
  return {start, end - start};
}

std::string selection_question(long chars) {
  return text::gbk("所选 ") + std::to_string(chars) + text::gbk(" 字，将发送 1 次改写请求（按字数扣除积分），是否继续？");
}

}  // namespace workspace
