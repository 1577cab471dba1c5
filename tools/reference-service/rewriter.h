// The service's deterministic rewrite. Strength 1 swaps words for synonyms, strength 2 also
// swaps whole phrases, strength 3 also reorders the clauses inside each sentence, so each
// strength changes the text more than the one before.
#pragma once

#include <string>

namespace refsvc {

// `text` and the result are UTF-8. A strength outside 1..3 counts as 1.
std::string rewrite_text(const std::string& text, int strength);

}  // namespace refsvc
