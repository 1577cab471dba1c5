/*
 * Builds and reads the fixed-size character summary. For each text, add_text turns every character
 * (its one or two bytes as a number) into one hashed bit and every neighbouring pair into another.
 * filter_may_hold walks a needle the same way and gives up at the first missing bit. Both sides
 * must hash identically, since summaries stored earlier are compared with needles hashed now.
 */
#include "workspace/history_char_filter.h"

#include <cstdint>

#include "shell/gbk_chars.h"

namespace workspace {
namespace {

// 1024 bytes give 8192 bits, so a bit index is taken modulo 8192.
constexpr std::uint32_t kBits = kCharFilterBytes * 8;

// The character at `i`: its one or two bytes as a number.
std::uint32_t char_at(std::string_view text, std::size_t i, std::size_t width) {
  const auto lead = static_cast<unsigned char>(text[i]);
  return width == 2 ? (std::uint32_t{lead} << 8 | static_cast<unsigned char>(text[i + 1])) : lead;
}

// Changing this mixing or kBits would make stored summaries disagree with new needles and wrongly
// rule entries out.
std::uint32_t mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

std::uint32_t single_bit(std::uint32_t c) { return mix(c) % kBits; }
// Shifting `first` keeps the order, so the pair (a, b) sets a different bit from (b, a).
std::uint32_t pair_bit(std::uint32_t first, std::uint32_t second) { return mix(first << 16 ^ second ^ 0x9E3779B9u) % kBits; }

void set_bit(std::string& filter, std::uint32_t bit) {
  filter[bit / 8] = static_cast<char>(static_cast<unsigned char>(filter[bit / 8]) | (1u << (bit % 8)));
}
bool has_bit(std::string_view filter, std::uint32_t bit) {
  return (static_cast<unsigned char>(filter[bit / 8]) >> (bit % 8) & 1u) != 0;
}

// `previous` starts afresh on each call, so no pair joins the end of the before text to the start
// of the after text.
void add_text(std::string& filter, std::string_view text) {
  bool has_previous = false;
  std::uint32_t previous = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t width = text::char_width(text, i);
    const std::uint32_t c = char_at(text, i, width);
    set_bit(filter, single_bit(c));
    if (has_previous) set_bit(filter, pair_bit(previous, c));
    previous = c;
    has_previous = true;
    i += width;
  }
}

}  // namespace

std::string char_filter(std::string_view before, std::string_view after) {
  std::string filter(kCharFilterBytes, '\0');
  add_text(filter, before);
  add_text(filter, after);
  return filter;
}

bool filter_may_hold(std::string_view filter, std::string_view needle) {
  if (filter.size() != kCharFilterBytes) return true;
  bool has_previous = false;
  std::uint32_t previous = 0;
  for (std::size_t i = 0; i < needle.size();) {
    const std::size_t width = text::char_width(needle, i);
    // A lead byte at the needle's very end is, in a text, the first byte of a character
    // whose second byte the needle leaves open: it tells nothing.
    if (width == 1 && text::starts_double_byte(static_cast<unsigned char>(needle[i]))) break;
    const std::uint32_t c = char_at(needle, i, width);
    if (!has_bit(filter, single_bit(c))) return false;
    if (has_previous && !has_bit(filter, pair_bit(previous, c))) return false;
    previous = c;
    has_previous = true;
    i += width;
  }
  // An empty needle, or one holding only a trailing lead byte, is ruled out by nothing.
  return true;
}

}  // namespace workspace
