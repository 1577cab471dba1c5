// What the fuzz targets share: a property check that stops the run, and splitting one input
// into several texts at zero bytes.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// A broken property is a finding: libFuzzer keeps the input that caused it.
inline void require(bool holds) {
  if (!holds) std::abort();
}

// Splits at zero bytes into exactly `count` parts (missing ones empty).
inline std::vector<std::string> parts_of(std::string_view input, std::size_t count) {
  std::vector<std::string> parts;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const std::size_t zero = input.find('\0');
    parts.emplace_back(input.substr(0, zero));
    input = zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);
  }
  parts.emplace_back(input);
  return parts;
}

}  // namespace fuzz
