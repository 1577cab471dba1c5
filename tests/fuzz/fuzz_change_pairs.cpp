// The comparison of a rewrite's texts, as the service may send anything back: the input is
// split at its first two zero bytes into a before text, an after text and a protected word.
// The pairs must lie inside their texts, in order (bytes and box units), on character
// boundaries; putting back every pair and the protected words must give texts
// whose comparison again holds the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "shell/gbk_chars.h"
#include "workspace/protected_words.h"
#include "workspace/revert_changes.h"
#include "workspace/rewrite_changes.h"

namespace {

void check_pairs(const std::string& before, const std::string& after, const workspace::RewriteChanges& changes) {
  std::size_t before_end = 0, after_end = 0, before_box_end = 0, after_box_end = 0;
  for (const workspace::ChangePair& pair : changes.pairs) {
    fuzz::require(pair.before.end() <= before.size() && pair.after.end() <= after.size());
    fuzz::require(pair.before.start >= before_end && pair.after.start >= after_end);
    fuzz::require(text::at_char_boundary(before, pair.before.start) && text::at_char_boundary(before, pair.before.end()));
    fuzz::require(text::at_char_boundary(after, pair.after.start) && text::at_char_boundary(after, pair.after.end()));
    fuzz::require(pair.before.box_start >= before_box_end && pair.after.box_start >= after_box_end);
    before_end = pair.before.end();
    after_end = pair.after.end();
    before_box_end = pair.before.box_end();
    after_box_end = pair.after.box_end();
  }
  fuzz::require(changes.rate_percent >= 0 && changes.rate_percent <= 100);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t first = input.find('\0');
  const std::size_t second = first == std::string_view::npos ? first : input.find('\0', first + 1);
  const std::string before(input.substr(0, first));
  const std::string after(first == std::string_view::npos ? std::string_view() : input.substr(first + 1, second - first - 1));
  const std::string word(second == std::string_view::npos ? std::string_view() : input.substr(second + 1));

  const workspace::RewriteChanges changes = workspace::compare_rewrite(before, after);
  check_pairs(before, after, changes);
  std::vector<std::size_t> all;
  for (std::size_t i = 0; i < changes.pairs.size(); ++i) all.push_back(i);
  const std::string reverted = workspace::revert_changes(before, after, changes.pairs, all);
  check_pairs(before, reverted, workspace::compare_rewrite(before, reverted));

  const workspace::ProtectedRestore restored = workspace::restore_protected_words(before, after, changes, {word});
  fuzz::require(restored.restored_places >= 0);
  check_pairs(before, restored.after, restored.changes);
  return 0;
}
