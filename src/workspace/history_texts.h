// The before and after texts of a history entry as the store keeps them: one zlib stream of
// both, so that the after text, mostly the before text reworded, costs little beside it. And
// the search in them, done on GBK characters rather than bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace workspace {

// Empty on failure (zlib out of memory).
std::string pack_texts(std::string_view before, std::string_view after);

// Inflates `packed` into `out` (reused between calls), which must then hold exactly
// before_bytes + after_bytes bytes; false when it does not or the data is damaged.
bool unpack_texts(std::string_view packed, std::size_t before_bytes, std::size_t after_bytes, std::string& out);

// Whether `needle` occurs in `text` starting at a character boundary, so that the second
// byte of one character and the first of the next never make a match. An empty needle
// occurs everywhere. Exact bytes: Latin letters match in their own case only.
bool contains_text(std::string_view text, std::string_view needle);

}  // namespace workspace
