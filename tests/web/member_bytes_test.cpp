#include "web/member_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every length up to a few wide blocks, every place of each kind of stop byte, with plain
// bytes of every value around it: the wide search must stop exactly where a byte-by-byte
// walk would, in whole blocks and in the tail.
TEST(PlainMemberBytes, StopsAtTheFirstQuoteBraceCommaOrHighByte) {
  const std::string stops = std::string("\"{},\x80\x81\xD6\xFF", 8);
  std::string plain_bytes;
  for (int b = 0; b < 0x80; ++b) {
    if (b != '"' && b != '{' && b != '}' && b != ',') plain_bytes.push_back(static_cast<char>(b));
  }
  int mismatches = 0;
  for (size_t length = 0; length <= 300; ++length) {
    std::string bytes(length, ' ');
    for (size_t i = 0; i < length; ++i) bytes[i] = plain_bytes[(i * 7 + length) % plain_bytes.size()];
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (web::plain_member_bytes(data, length) != length) ++mismatches;
    for (size_t at = 0; at < length; ++at) {
      for (const char stop : stops) {
        std::string with_stop = bytes;
        with_stop[at] = stop;
        if (at + 1 < length) with_stop[length - 1] = '"';  // a later stop changes nothing
        const size_t found = web::plain_member_bytes(reinterpret_cast<const unsigned char*>(with_stop.data()), length);
        if (found != at && ++mismatches <= 10) {
          ADD_FAILURE() << "length " << length << ", stop byte " << int(static_cast<unsigned char>(stop)) << " at " << at
                        << ", found " << found;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
