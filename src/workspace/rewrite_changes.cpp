#include "workspace/rewrite_changes.h"

#include <dtl/dtl.hpp>

#include <optional>
#include <string_view>
#include <unordered_map>

#include "shell/code_pages.h"
#include "workspace/word_segments.h"

namespace workspace {
namespace {

// The words (punctuation and white space left out) of a text as small numbers, equal words
// getting equal numbers, so that the diff compares integers instead of strings.
class WordNumbers {
 public:
  std::vector<int> number(std::string_view text, const std::vector<WordSegment>& segments,
                          std::vector<const WordSegment*>* words) {
    std::vector<int> out;
    for (const WordSegment& segment : segments) {
      if (!segment.is_word) continue;
      const auto [it, added] = numbers_.try_emplace(text.substr(segment.start, segment.length),
                                                    static_cast<int>(numbers_.size()));
      out.push_back(it->second);
      if (words != nullptr) words->push_back(&segment);
    }
    return out;
  }

 private:
  std::unordered_map<std::string_view, int> numbers_;
};

// Number of CR LF pairs in the segment: a box shows each as one line feed. Words hold none,
// and the word breaker never splits a pair.
std::size_t line_breaks_in(std::string_view text, const WordSegment& segment) {
  if (segment.is_word) return 0;
  std::size_t count = 0;
  const std::string_view bytes = text.substr(segment.start, segment.length);
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) count += bytes[i] == '\r' && bytes[i + 1] == '\n' ? 1 : 0;
  return count;
}

int whole_percent_half_up(long part, long whole) {
  if (whole <= 0) return 0;
  return static_cast<int>((200 * static_cast<long long>(part) + whole) / (2 * static_cast<long long>(whole)));
}

}  // namespace

RewriteChanges compare_rewrite(const std::string& before, const std::string& after, ChangeDetail detail) {
  RewriteChanges result;
  const std::vector<WordSegment> before_segments = word_segments(before);
  const std::vector<WordSegment> after_segments = word_segments(after);

  WordNumbers numbers;
  std::vector<const WordSegment*> before_words, after_words;
  const std::vector<int> a = numbers.number(before, before_segments, &before_words);
  const std::vector<int> b = numbers.number(after, after_segments, &after_words);

  long total_chars = 0;
  for (const WordSegment* word : after_words) total_chars += word->chars;

  // Where each segment of the after text starts in the box's UTF-16 text.
  std::vector<std::size_t> box_starts(after_segments.size());
  std::size_t box_position = 0;
  for (std::size_t i = 0; i < after_segments.size(); ++i) {
    box_starts[i] = box_position;
    box_position += static_cast<std::size_t>(after_segments[i].chars) - line_breaks_in(after, after_segments[i]);
  }

  dtl::Diff<int> diff(a, b);
  diff.compose();

  const bool with_pairs = detail == ChangeDetail::WithPairs;
  std::optional<ChangePairBuilder> pairs;
  if (with_pairs) pairs.emplace(before, before_segments, after, after_segments);
  long changed_chars = 0;
  std::size_t next_before = 0;  // index in a of the next word the edit script reaches
  std::size_t next_after = 0;   // index in b of the next word the edit script reaches
  for (const auto& [element, info] : diff.getSes().getSequence()) {
    if (info.type == dtl::SES_DELETE) {
      if (next_before >= before_words.size()) break;
      const WordSegment& removed = *before_words[next_before++];
      if (with_pairs) pairs->removed(removed);
      continue;
    }
    if (next_after >= after_words.size()) break;
    const WordSegment& word = *after_words[next_after++];
    if (info.type != dtl::SES_ADD) {
      if (next_before >= before_words.size()) break;
      const WordSegment& kept = *before_words[next_before++];
      if (with_pairs) pairs->unchanged(kept, word);
      continue;
    }
    if (with_pairs) pairs->inserted(word);
    changed_chars += word.chars;
    const auto box_length = static_cast<std::size_t>(word.chars);
    if (!result.changed.empty() && result.changed.back().start + result.changed.back().length == word.start) {
      result.changed.back().length += word.length;
      result.changed.back().box_length += box_length;
    } else {
      const auto index = static_cast<std::size_t>(&word - after_segments.data());
      result.changed.push_back({word.start, word.length, box_starts[index], box_length});
    }
  }
  result.rate_percent = whole_percent_half_up(changed_chars, total_chars);
  if (with_pairs) result.pairs = pairs->finish();
  return result;
}

std::string rate_caption(int percent) { return text::gbk("改写率 ") + std::to_string(percent) + "%"; }

}  // namespace workspace
