// Words the writer never wants changed (brand and product names, keywords): after a rewrite,
// every place of the before text where a protected word stands and the service changed it
// gets its original words back. Nothing of this reaches the service.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "workspace/rewrite_changes.h"

namespace workspace {

struct ProtectedRestore {
  std::string after;        // the after text with the protected places put back (GBK)
  RewriteChanges changes;   // the comparison of the before text with that after text
  int restored_places = 0;  // places of the before text put back; overlapping words are one place
};

// The indexes of the pairs that touch a place of `before` holding one of `words` (GBK, empty
// ones ignored), and how many places that are.
struct ProtectedHits {
  std::vector<std::size_t> pairs;
  int places = 0;
};
ProtectedHits protected_hits(const std::string& before, const std::vector<ChangePair>& pairs,
                             const std::vector<std::string>& words);

// Puts back every changed place of a protected word; `changes` is the comparison of the two
// texts as given. Without such a place the texts and changes come back unchanged.
ProtectedRestore restore_protected_words(const std::string& before, const std::string& after, RewriteChanges changes,
                                         const std::vector<std::string>& words);

// "已恢复 3 处保护词" (GBK).
std::string protected_restored_status(int places);

}  // namespace workspace
