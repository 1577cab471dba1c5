// Finding, in a reply being flattened into members, the next byte that is not copied as it
// is: a double quote, a brace, a comma, or a byte of 0x80 or more (a double-byte character
// starts there). Replies may carry megabytes of plain text in one value, so the search goes
// sixteen or thirty-two bytes at a time where the processor allows.
#pragma once

#include <cstddef>

namespace web {

// Index of the first byte of bytes[0, size) that is not plain, or `size` when all are.
std::size_t plain_member_bytes(const unsigned char* bytes, std::size_t size);

}  // namespace web
