/*
 * Packs an entry's two texts into one zlib stream, unpacks it again, and searches GBK text only at
 * character starts. Lengths read from a store are checked against the packed size before any
 * memory is taken. pack_texts joins the texts end to end, so the stream holds no split between
 * them. The two byte counts kept beside it size the output of unpack_texts and mark where the
 * before text ends in it.
 */
#include "workspace/history_texts.h"

#include <zlib.h>

#include "shell/gbk_chars.h"

namespace workspace {

bool plausible_text_lengths(long long before_bytes, long long after_bytes, std::size_t packed_bytes) {
  constexpr auto kMax = static_cast<long long>(kMaxEntryTextBytes);
  // Each length is checked on its own first, so the sum is taken only of values up to 16 MiB and
  // cannot wrap. Example: 16 MiB of text needs at least 16777216 / 1032 = 16257 packed bytes,
  // while under 1032 bytes the ratio test passes for any stream.
  if (before_bytes < 0 || after_bytes < 0 || before_bytes > kMax || after_bytes > kMax) return false;
  const auto expected = static_cast<std::size_t>(before_bytes + after_bytes);
  // The zlib header and checksum alone take 6 bytes; the rest is at best 1032 to 1.
  return expected <= kMaxEntryTextBytes && expected / kMaxInflateRatio <= packed_bytes;
}

std::string pack_texts(std::string_view before, std::string_view after) {
  if (before.size() + after.size() > kMaxEntryTextBytes) return {};
  const std::string both = std::string(before).append(after);
  // compressBound gives the most that deflate can need for this input, so compress2 has room for
  // any stream. size comes back as the number of bytes written and is used to trim the buffer.
  uLongf size = compressBound(static_cast<uLong>(both.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(both.data()),
                static_cast<uLong>(both.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
    return {};
  }
  packed.resize(size);
  return packed;
}

bool unpack_texts(std::string_view packed, std::size_t before_bytes, std::size_t after_bytes, std::string& out) {
  if (before_bytes > kMaxEntryTextBytes || after_bytes > kMaxEntryTextBytes ||
      !plausible_text_lengths(static_cast<long long>(before_bytes), static_cast<long long>(after_bytes),
                              packed.size())) {
    return false;
  }
  const std::size_t expected = before_bytes + after_bytes;
  out.resize(expected);
  uLongf size = static_cast<uLongf>(expected);
  // A stream holding more than expected fails for want of room (Z_BUF_ERROR).
  const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                            static_cast<uLong>(packed.size()));
  // A stream that ends early leaves size short of expected, so it fails here as damage.
  return rc == Z_OK && size == expected;
}

bool contains_text(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  std::size_t boundary = 0;  // a character start at or before every candidate still to check
  // Each match is checked against the character starts, walked on from where the last check
  // stopped; boundary only moves forward, so the whole walk is linear. Example: characters AB and
  // CD of two bytes each, needle BC found at 1: boundary goes from 0 to 2 and passes 1, so the
  // next find starts at 2.
  for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) {
    while (boundary < at) boundary += text::char_width(text, boundary);
    if (boundary == at) return true;
  }
  return false;
}

}  // namespace workspace
