#include "workspace/word_segments.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

#include "shell/code_pages.h"
#include "shell/cut_at_zero.h"
#include "shell/gbk_chars.h"
#include "shell/per_thread.h"

namespace workspace {
namespace {

// The text as UTF-16 and, for each unit boundary, the GBK byte offset it stands for. A
// character is decoded on its own so that its units are known to be its own; a boundary
// that would fall between two units of one character (a byte pair the code page does not
// map, decoded as two units) is moved to the end of that character.
struct Utf16Text {
  std::u16string units;
  std::vector<std::size_t> byte_at;  // units.size() + 1 entries
};

Utf16Text decode_mapped(std::string_view gbk_text) {
  Utf16Text out;
  out.units.reserve(gbk_text.size());
  out.byte_at.reserve(gbk_text.size() + 1);
  std::size_t i = 0;
  while (i < gbk_text.size()) {
    const std::size_t width = text::char_width(gbk_text, i);
    if (width == 1 && !text::starts_double_byte(static_cast<unsigned char>(gbk_text[i]))) {
      out.units.push_back(static_cast<char16_t>(static_cast<unsigned char>(gbk_text[i])));
      out.byte_at.push_back(i);
    } else {
      const std::u16string decoded = text::multibyte_to_wide(gbk_text.substr(i, width), text::kCodePageGbk);
      for (std::size_t k = 0; k < decoded.size(); ++k) {
        out.units.push_back(decoded[k]);
        out.byte_at.push_back(k == 0 ? i : i + width);
      }
    }
    i += width;
  }
  out.byte_at.push_back(gbk_text.size());
  return out;
}

// Opening a word breaker loads the Chinese dictionary; each thread keeps one.
icu::BreakIterator* word_breaker() {
  struct Breaker {
    std::unique_ptr<icu::BreakIterator> iterator = [] {
      UErrorCode status = U_ZERO_ERROR;
      std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createWordInstance(icu::Locale("zh"), status));
      if (U_FAILURE(status)) made.reset();
      return made;
    }();
  };
  return shell::per_thread<Breaker>().iterator.get();
}

}  // namespace

std::vector<WordSegment> word_segments(std::string_view gbk_text) {
  gbk_text = text::up_to_first_zero(gbk_text);
  std::vector<WordSegment> segments;
  if (gbk_text.empty()) return segments;
  const Utf16Text wide = decode_mapped(gbk_text);

  auto add = [&](std::size_t from_unit, std::size_t to_unit, bool is_word) {
    const std::size_t from = wide.byte_at[from_unit];
    const std::size_t to = wide.byte_at[to_unit];
    if (to > from) {
      segments.push_back({from, to - from, static_cast<long>(to_unit - from_unit), is_word});
    } else if (!segments.empty()) {
      segments.back().chars += static_cast<long>(to_unit - from_unit);
    }
  };

  icu::BreakIterator* breaker = word_breaker();
  if (breaker == nullptr) {  // no ICU data: the whole text is one word
    add(0, wide.units.size(), true);
    return segments;
  }
  // A read-only alias: the breaker reads the units in place, which outlive the loop.
  const icu::UnicodeString alias(false, wide.units.data(), static_cast<int32_t>(wide.units.size()));
  breaker->setText(alias);
  int32_t from = breaker->first();
  for (int32_t to = breaker->next(); to != icu::BreakIterator::DONE; from = to, to = breaker->next()) {
    add(static_cast<std::size_t>(from), static_cast<std::size_t>(to), breaker->getRuleStatus() != UBRK_WORD_NONE);
  }
  // The breaker keeps a reference to its text: leave it on one that outlives every breaker.
  static const icu::UnicodeString nothing;
  breaker->setText(nothing);
  return segments;
}

}  // namespace workspace
