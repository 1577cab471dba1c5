/*
 * Finds the places of a before text where protected words stand and picks the change pairs that
 * touch them. It then puts those pairs' before sides back into the after text and compares the two
 * texts again. protected_places feeds protected_hits, whose pair indexes go to revert_changes.
 * compare_rewrite then rebuilds the pairs, because every later span has moved.
 */
#include "workspace/protected_words.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "shell/code_pages.h"
#include "shell/gbk_chars.h"
#include "workspace/revert_changes.h"

namespace workspace {
namespace {

struct Place {
  std::size_t start = 0, end = 0;
};

// Every place of the text where one of the words starts on a character, overlapping places
// joined, in order.
std::vector<Place> protected_places(const std::string& text, const std::vector<std::string>& words) {
  std::vector<Place> found;
  // Candidates start only at character starts, so a word never matches across two characters. The
  // size test keeps memcmp inside the text.
  for (std::size_t i = 0; i < text.size(); i += text::char_width(text, i)) {
    for (const std::string& word : words) {
      if (word.empty() || word.size() > text.size() - i) continue;
      if (std::memcmp(text.data() + i, word.data(), word.size()) == 0) found.push_back({i, i + word.size()});
    }
  }
  std::sort(found.begin(), found.end(), [](const Place& a, const Place& b) { return a.start < b.start; });
  std::vector<Place> joined;
  for (const Place& place : found) {
    // Only overlap joins places. With the words ab and bc in abc, the places [0,2) and [1,3)
    // become [0,3). With ab and cd in abcd, they stay two places, because start 2 is not below end
    // 2.
    if (!joined.empty() && place.start < joined.back().end) {
      joined.back().end = std::max(joined.back().end, place.end);
    } else {
      joined.push_back(place);
    }
  }
  return joined;
}

// A pair touches a place when its before span overlaps it, or (inserted words, an empty
// before span) when it sits strictly inside it.
bool touches(const TextSpan& span, const Place& place) {
  // An insertion at either edge of a place, such as at 4 or 8 for [4,8), leaves the word whole and
  // does not touch it. An insertion at 5 splits the word.
  if (span.length == 0) return span.start > place.start && span.start < place.end;
  return span.start < place.end && span.end() > place.start;
}

}  // namespace

ProtectedHits protected_hits(const std::string& before, const std::vector<ChangePair>& pairs,
                             const std::vector<std::string>& words) {
  ProtectedHits hits;
  for (const Place& place : protected_places(before, words)) {
    bool hit = false;
    // A pair that touches several places is listed once, and a place touched by several pairs
    // counts once. The final sort leaves the indexes in ascending order.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      if (!touches(pairs[i].before, place)) continue;
      hit = true;
      if (std::find(hits.pairs.begin(), hits.pairs.end(), i) == hits.pairs.end()) hits.pairs.push_back(i);
    }
    hits.places += hit ? 1 : 0;
  }
  std::sort(hits.pairs.begin(), hits.pairs.end());
  return hits;
}

ProtectedRestore restore_protected_words(const std::string& before, const std::string& after, RewriteChanges changes,
                                         const std::vector<std::string>& words) {
  ProtectedRestore result;
  const ProtectedHits hits = protected_hits(before, changes.pairs, words);
  // places grows only when some pair touches a place, so zero means there is nothing to put back.
  // The given changes are then moved through untouched.
  if (hits.places == 0) {
    result.after = after;
    result.changes = std::move(changes);
    return result;
  }
  result.after = revert_changes(before, after, changes.pairs, hits.pairs);
  result.changes = compare_rewrite(before, result.after);
  result.restored_places = hits.places;
  return result;
}

std::string protected_restored_status(int places) {
  return text::gbk("已恢复 ") + std::to_string(places) + text::gbk(" 处保护词");
}

}  // namespace workspace
