/*
 * Turns the comparison's edit script into change pairs. Removed and inserted words gather as spans
 * on their own side until an unchanged word or finish() closes the run. Each side's box offsets
 * are running sums of its segments' box units, computed once at construction.
 */
#include "workspace/change_pairs.h"

#include <utility>

namespace workspace {
namespace {

// A box shows each CR LF as one line feed. Words hold none, and the word breaker never
// splits a pair.
std::size_t box_units(std::string_view text, const WordSegment& segment) {
  // A segment takes its chars less one for each CR LF it holds, so a gap "\r\n\r\n" of 4 chars
  // takes 2 box units.
  std::size_t units = static_cast<std::size_t>(segment.chars);
  if (segment.is_word) return units;
  const std::string_view bytes = text.substr(segment.start, segment.length);
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) units -= bytes[i] == '\r' && bytes[i + 1] == '\n' ? 1 : 0;
  return units;
}

}  // namespace

void ChangePairBuilder::Side::prepare(std::string_view text, const std::vector<WordSegment>& all) {
  segments = &all;
  box_starts.resize(all.size());
  std::size_t position = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // These running sums are right only if the segments cover the text in order from its start.
    box_starts[i] = position;
    position += box_units(text, all[i]);
  }
}

TextSpan ChangePairBuilder::Side::span_of(const WordSegment& word) const {
  // The index comes from the word's address, so the word must be an element of the vector given to
  // prepare, not a copy.
  const auto index = static_cast<std::size_t>(&word - segments->data());
  return {word.start, word.length, box_starts[index], static_cast<std::size_t>(word.chars)};
}

TextSpan ChangePairBuilder::Side::whole() const {
  // With no words on this side, the empty span after the last unchanged word marks the place, or
  // offset 0 before any unchanged word.
  if (words.empty()) return after_last_unchanged;
  TextSpan span = words.front();
  span.length = words.back().end() - span.start;
  span.box_length = words.back().box_end() - span.box_start;
  return span;
}

ChangePairBuilder::ChangePairBuilder(std::string_view before, const std::vector<WordSegment>& before_segments,
                                     std::string_view after, const std::vector<WordSegment>& after_segments) {
  before_.prepare(before, before_segments);
  after_.prepare(after, after_segments);
}

void ChangePairBuilder::close_change() {
  if (before_.words.empty() && after_.words.empty()) return;
  // Two removed and two inserted words give two pairs; two removed and one inserted give one pair
  // of whole spans.
  if (before_.words.size() == after_.words.size()) {
    for (std::size_t i = 0; i < before_.words.size(); ++i) pairs_.push_back({before_.words[i], after_.words[i]});
  } else {
    pairs_.push_back({before_.whole(), after_.whole()});
  }
  before_.words.clear();
  after_.words.clear();
}

void ChangePairBuilder::unchanged(const WordSegment& before_word, const WordSegment& after_word) {
  close_change();
  for (auto [side, word] : {std::pair{&before_, &before_word}, std::pair{&after_, &after_word}}) {
    const TextSpan span = side->span_of(*word);
    side->after_last_unchanged = {span.end(), 0, span.box_end(), 0};
  }
}

void ChangePairBuilder::removed(const WordSegment& before_word) { before_.words.push_back(before_.span_of(before_word)); }

void ChangePairBuilder::inserted(const WordSegment& after_word) { after_.words.push_back(after_.span_of(after_word)); }

std::vector<ChangePair> ChangePairBuilder::finish() {
  // A trailing run has no unchanged word after it to close it.
  close_change();
  return std::move(pairs_);
}

}  // namespace workspace
