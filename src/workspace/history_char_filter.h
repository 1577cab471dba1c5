// A small summary of the characters of an entry's texts that a search reads instead of the
// texts: a bit per character and a bit per pair of neighbouring characters (hashed into a
// fixed number of bits). A text that holds a needle holds its every character and every
// pair, so an entry whose summary lacks one of their bits cannot match and is never
// unpacked; an entry whose summary has them all is unpacked and searched exactly.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace workspace {

inline constexpr std::size_t kCharFilterBytes = 1024;

// The summary of both texts (each on its own: no pair runs from one into the other).
std::string char_filter(std::string_view before, std::string_view after);

// False only when no text summed up by `filter` can hold `needle` at a character boundary.
// A filter of another size (damaged, or missing) may hold anything.
bool filter_may_hold(std::string_view filter, std::string_view needle);

}  // namespace workspace
