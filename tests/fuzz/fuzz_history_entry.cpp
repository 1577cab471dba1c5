// One history row as the store reads it, over arbitrary bytes: the two stored lengths (as
// SQLite hands them over, signed 64-bit) and the packed texts, then the search in them.
// A length no client writes must be refused before any memory is taken for it (the fuzzer's
// malloc limit turns a giant allocation into a finding); texts that unpack hold exactly the
// stored lengths and pack back to the same texts; the search finds only what is there.
// Input: 8 bytes before length, 8 bytes after length (little-endian), 1 byte needle length,
// the needle, then the packed texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "workspace/history_texts.h"

namespace {

using fuzz::require;

long long read_int64(std::string_view& input) {
  unsigned long long value = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const unsigned long long byte = i < input.size() ? static_cast<unsigned char>(input[i]) : 0u;
    value |= byte << (8 * i);
  }
  input.remove_prefix(input.size() < 8 ? input.size() : 8);
  return static_cast<long long>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const long long before_bytes = read_int64(input);
  const long long after_bytes = read_int64(input);
  std::size_t needle_size = input.empty() ? 0 : static_cast<unsigned char>(input[0]);
  if (!input.empty()) input.remove_prefix(1);
  if (needle_size > input.size()) needle_size = input.size();
  const std::string_view needle = input.substr(0, needle_size);
  const std::string_view packed = input.substr(needle_size);

  // The lengths go to the reader as the store passes them (no check of its own first).
  const bool plausible = workspace::plausible_text_lengths(before_bytes, after_bytes, packed.size());
  std::string out;
  const bool unpacked = workspace::unpack_texts(packed, static_cast<std::size_t>(before_bytes),
                                                static_cast<std::size_t>(after_bytes), out);
  if (!plausible) require(!unpacked);
  if (!unpacked) {
    // The search over the bytes as they are must hold up too.
    if (workspace::contains_text(packed, needle)) require(packed.find(needle) != std::string_view::npos);
    return 0;
  }
  const auto before_size = static_cast<std::size_t>(before_bytes);
  require(out.size() == before_size + static_cast<std::size_t>(after_bytes));
  const std::string_view before = std::string_view(out).substr(0, before_size);
  const std::string_view after = std::string_view(out).substr(before_size);

  std::string again;
  require(workspace::unpack_texts(workspace::pack_texts(before, after), before.size(), after.size(), again));
  require(again == out);

  for (const std::string_view text : {before, after}) {
    const bool found = workspace::contains_text(text, needle);
    if (found) require(text.find(needle) != std::string_view::npos);
    if (needle.empty()) require(found);
  }
  return 0;
}
