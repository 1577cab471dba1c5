/*
 * Decides which change pairs to undo and undoes them. holds_digits_or_latin scans a before span
 * character by character, and digit_or_latin_changes collects the pairs whose span it accepts.
 * revert_changes splices the before spans of the chosen pairs back into the after text in a single
 * front-to-back pass.
 */
#include "workspace/revert_changes.h"

#include <algorithm>

#include "shell/gbk_chars.h"

namespace workspace {

bool holds_digits_or_latin(std::string_view gbk) {
  for (std::size_t i = 0; i < gbk.size(); i += text::char_width(gbk, i)) {
    const auto lead = static_cast<unsigned char>(gbk[i]);
    // Single-byte characters are checked as ASCII; every wider one is read as a lead byte and a
    // trail byte.
    if (text::char_width(gbk, i) == 1) {
      if ((lead >= '0' && lead <= '9') || (lead >= 'A' && lead <= 'Z') || (lead >= 'a' && lead <= 'z')) return true;
      continue;
    }
    // Full-width forms sit in row A3: ０-９ at B0-B9, Ａ-Ｚ at C1-DA, ａ-ｚ at E1-FA.
    const auto trail = static_cast<unsigned char>(gbk[i + 1]);
    if (lead == 0xA3 && ((trail >= 0xB0 && trail <= 0xB9) || (trail >= 0xC1 && trail <= 0xDA) ||
                         (trail >= 0xE1 && trail <= 0xFA))) {
      return true;
    }
  }
  return false;
}

std::vector<std::size_t> digit_or_latin_changes(const std::string& before, const std::vector<ChangePair>& pairs) {
  std::vector<std::size_t> found;
  const std::string_view text(before);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const TextSpan& span = pairs[i].before;
    // A span reaching past the before text is not examined, so it is never chosen.
    if (span.end() <= text.size() && holds_digits_or_latin(text.substr(span.start, span.length))) found.push_back(i);
  }
  return found;
}

std::string revert_changes(const std::string& before, const std::string& after, const std::vector<ChangePair>& pairs,
                           std::vector<std::size_t> chosen) {
  // Sorting and dropping repeats lets the splice run once, front to back. Because the indexes are
  // sorted, the first one out of range ends the loop.
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  std::string out;
  out.reserve(after.size());
  std::size_t copied = 0;  // bytes of `after` already in `out`
  for (const std::size_t index : chosen) {
    if (index >= pairs.size()) break;
    const ChangePair& pair = pairs[index];
    // Pairs come in text order and never overlap; a span outside its text is left alone.
    if (pair.after.start < copied || pair.after.end() > after.size() || pair.before.end() > before.size()) continue;
    // Copies the bytes of after up to the pair, then the before span in place of the after span.
    // Example: before xyz, after xQz, pair [1,2) on both sides: out gets x, then y, copied becomes
    // 2, and the tail appends z, giving xyz.
    out.append(after, copied, pair.after.start - copied);
    out.append(before, pair.before.start, pair.before.length);
    copied = pair.after.end();
  }
  // With nothing chosen, this copies after whole.
  out.append(after, copied, std::string::npos);
  return out;
}

}  // namespace workspace
