// Characters of an article that the service's code page (GBK) cannot carry: they would go
// out as "?" without a word. Found before a rewrite so the writer can be asked first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace workspace {

inline constexpr std::size_t kUnsendableListed = 10;

struct UnsendableCharacters {
  // Where each one stands in the text: UTF-16 position and length (2 for a surrogate pair).
  struct Place {
    std::size_t position = 0;
    std::size_t length = 0;
  };
  std::vector<Place> places;          // every occurrence, in order
  std::vector<std::u16string> listed; // distinct, in order of first appearance, at most 10

  bool empty() const { return places.empty(); }
};

// Finds the characters of `text` (UTF-16) that do not survive the trip to GBK and back.
UnsendableCharacters find_unsendable_characters(std::u16string_view text);

// "文章中有 3 个字符无法发送给服务器，将以“?”代替：• 😀 𠮷。是否继续？", in UTF-8 (the
// characters themselves have no GBK form). The number counts every occurrence.
std::string unsendable_question(const UnsendableCharacters& found);

}  // namespace workspace
