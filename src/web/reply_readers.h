// Readers that pull fields out of the service's replies, pages and the update manifest.
#pragma once

#include <string>
#include <string_view>

namespace web {

// Value of the first member whose text holds `key` + ":" in the flattened JSON reply,
// cleaned of blank lines; empty when none. Escapes are left undecoded.
std::string json_field(std::string_view reply, std::string_view key);

// Bytes between the first `left` at or after `start` and the first `right` after it; empty
// when either marker is missing. "#引号" (GBK) in a marker stands for a double quote.
std::string text_between(std::string_view text, std::string_view left, std::string_view right,
                         long start = 0, bool ignore_case = false);

// Byte-shift scrambler: direction 1 adds `amount` to each byte, any other value subtracts.
// The result ends at a byte that became zero.
std::string shift_bytes(std::string_view text, int amount, int direction);

}  // namespace web
