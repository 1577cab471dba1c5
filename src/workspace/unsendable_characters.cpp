/*
 * Finds the characters of a UTF-16 text that do not come back unchanged from a round trip through
 * GBK, and turns the result into a question for the writer. find_unsendable_characters first tests
 * the whole text in one round trip. Only if that fails does it walk the text one character at a
 * time, keeping surrogate pairs together. unsendable_question reads the places and listed fields
 * it fills.
 */
#include "workspace/unsendable_characters.h"

#include <algorithm>

#include "shell/code_pages.h"

namespace workspace {

namespace {

bool survives_gbk(std::u16string_view character) {
  const std::string gbk = text::wide_to_multibyte(character, text::kCodePageGbk);
  // An empty GBK result counts as a failure, so an empty text falls through to the loop, which
  // then finds nothing.
  return !gbk.empty() && text::multibyte_to_wide(gbk, text::kCodePageGbk) == character;
}

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

UnsendableCharacters find_unsendable_characters(std::u16string_view text) {
  UnsendableCharacters found;
  // Nearly every article survives whole: one round trip settles it.
  if (survives_gbk(text)) return found;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length =
        (is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) ? 2 : 1;
    const std::u16string_view character = text.substr(i, length);
    // ASCII characters other than zero are taken as sendable without a round trip.
    if (character[0] >= 0x80 || character[0] == 0) {
      if (!survives_gbk(character)) {
        found.places.push_back({i, length});
        const bool seen = std::find(found.listed.begin(), found.listed.end(), character) != found.listed.end();
        // A repeated character adds to places each time but is listed once, and the list stops
        // growing at kUnsendableListed.
        if (!seen && found.listed.size() < kUnsendableListed) found.listed.emplace_back(character);
      }
    }
    i += length;
  }
  return found;
}

std::string unsendable_question(const UnsendableCharacters& found) {
  std::u16string listed;
  for (const std::u16string& character : found.listed) {
    if (!listed.empty()) listed += u' ';
    listed += character;
  }
  return "文章中有 " + std::to_string(found.places.size()) + " 个字符无法发送给服务器，将以“?”代替：" +
         text::wide_to_multibyte(listed, text::kCodePageUtf8) + "。是否继续？";
}

}  // namespace workspace
