// The changes of a rewrite as pairs: each run of words the comparison found removed or
// inserted between two unchanged words is one change, with its span in the before text and
// its span in the after text (either may be empty). A run that replaces as many words as it
// removes is a change per word, so that one word can be put back alone. The window marks both sides of a pair,
// shows one side when the other is hovered, and puts the before side back on request.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "workspace/word_segments.h"

namespace workspace {

// A range of one text: bytes of the GBK text, and the same range in UTF-16 units of the text
// as a box shows it (each CR LF one line feed). An empty span marks where a change sits.
struct TextSpan {
  std::size_t start = 0;
  std::size_t length = 0;
  std::size_t box_start = 0;
  std::size_t box_length = 0;

  std::size_t end() const { return start + length; }
  std::size_t box_end() const { return box_start + box_length; }
  bool operator==(const TextSpan&) const = default;
};

struct ChangePair {
  TextSpan before;  // the words replaced or removed
  TextSpan after;   // the words that took their place, or were inserted
  bool operator==(const ChangePair&) const = default;
};

// Fed by the comparison's edit script, word by word in text order; gathers the pairs. The
// segments must outlive the builder.
class ChangePairBuilder {
 public:
  ChangePairBuilder(std::string_view before, const std::vector<WordSegment>& before_segments,
                    std::string_view after, const std::vector<WordSegment>& after_segments);

  void unchanged(const WordSegment& before_word, const WordSegment& after_word);
  void removed(const WordSegment& before_word);
  void inserted(const WordSegment& after_word);
  std::vector<ChangePair> finish();

 private:
  // One text's side: where its segments start in the box, and the change being gathered.
  struct Side {
    const std::vector<WordSegment>* segments = nullptr;
    std::vector<std::size_t> box_starts;
    std::vector<TextSpan> words;    // the open change's words on this side
    TextSpan after_last_unchanged;  // empty span just after the last unchanged word

    void prepare(std::string_view text, const std::vector<WordSegment>& all);
    TextSpan span_of(const WordSegment& word) const;
    // The open change's span on this side: over its words and what lies between them.
    TextSpan whole() const;
  };
  void close_change();

  Side before_, after_;
  std::vector<ChangePair> pairs_;
};

}  // namespace workspace
