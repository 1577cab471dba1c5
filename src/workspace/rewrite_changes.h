// What a rewrite changed: the words of the after text that are new or reworded, for the
// window to highlight, and the rewrite rate shown beside the after box. Words come from ICU's
// word breaker (with its Chinese dictionary) and are compared by a shortest-edit-script diff.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "workspace/change_pairs.h"

namespace workspace {

struct ChangedSpan {
  std::size_t start = 0;   // byte range in the after text (GBK)
  std::size_t length = 0;
  // The same range in UTF-16 units of the after text as a box shows it, each CR LF there
  // one line feed, so the window highlights it without decoding the text again.
  std::size_t box_start = 0;
  std::size_t box_length = 0;
};

struct RewriteChanges {
  // Words of the after text that are inserted or changed, in order; spans that touch are
  // merged. Punctuation and white space are never part of a change.
  std::vector<ChangedSpan> changed;
  // Characters of the changed words over the characters of all words of the after text
  // (punctuation and white space left out of both), as a whole percent rounded half up;
  // 0 when the after text has no words.
  int rate_percent = 0;
  // The same comparison as pairs of before and after spans, in text order.
  std::vector<ChangePair> pairs;
};

enum class ChangeDetail { RateAndMarks, WithPairs };

// Both texts GBK; each is read up to its first zero byte.
// RateAndMarks leaves `pairs` empty (the comparison alone, as the benchmark's floor).
RewriteChanges compare_rewrite(const std::string& before, const std::string& after,
                               ChangeDetail detail = ChangeDetail::WithPairs);

// "改写率 37%" (GBK).
std::string rate_caption(int percent);

}  // namespace workspace
