// The before and after texts of a history entry as the store keeps them: one zlib stream of
// both, so that the after text, mostly the before text reworded, costs little beside it. And
// the search in them, done on GBK characters rather than bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace workspace {

// The most the two texts of one entry may hold together: far beyond any article the
// workspace takes, and what every stored length is checked against before memory is taken.
inline constexpr std::size_t kMaxEntryTextBytes = 16 * 1024 * 1024;
// zlib's deflate never packs better than about 1032 to 1: a stored length claiming more,
// for the packed bytes there are, is damage.
inline constexpr std::size_t kMaxInflateRatio = 1032;

// Whether `before_bytes` and `after_bytes`, as read from a store, can belong to a `packed`
// stream of `packed_bytes` that pack_texts wrote.
bool plausible_text_lengths(long long before_bytes, long long after_bytes, std::size_t packed_bytes);

// Empty on failure (zlib out of memory, or texts over kMaxEntryTextBytes together).
std::string pack_texts(std::string_view before, std::string_view after);

// Inflates `packed` into `out` (reused between calls), which must then hold exactly
// before_bytes + after_bytes bytes; false when it does not, the data is damaged or the
// lengths are not plausible (no memory is taken for them then).
bool unpack_texts(std::string_view packed, std::size_t before_bytes, std::size_t after_bytes, std::string& out);

// Whether `needle` occurs in `text` starting at a character boundary, so that the second
// byte of one character and the first of the next never make a match. An empty needle
// occurs everywhere. Exact bytes: Latin letters match in their own case only.
bool contains_text(std::string_view text, std::string_view needle);

}  // namespace workspace
