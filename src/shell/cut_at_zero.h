// Text held in a fixed buffer ends at its first zero unit: what follows is never part of it.
#pragma once

#include <string_view>

namespace text {

// The units of `s` before its first zero unit (all of them when there is none).
template <typename Char>
constexpr std::basic_string_view<Char> up_to_first_zero(std::basic_string_view<Char> s) {
  const std::size_t zero = s.find(Char{});
  return zero == std::basic_string_view<Char>::npos ? s : s.substr(0, zero);
}

}  // namespace text
