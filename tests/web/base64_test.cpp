// Base64: the encoding every caller sends, and the strict decoding of update keys and
// signatures.
#include "web/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each pair must encode one way and decode back the other. Input lengths of 1 to 6 cover both one
// and two fill characters.
TEST(Base64Encode, StandardAlphabetWithFill) {
  // The three bytes FB FF BF use the '+' and '/' digits, which tells the standard alphabet apart
  // from the URL-safe one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"ab", "YWI="},
      {"abc", "YWJj"},
      {"u:", "dTo="},
      {"user:pass", "dXNlcjpwYXNz"},
      {std::string("\xFB\xFF\xBF", 3), "+/+/"},
      {std::string("\0\0\0", 3), "AAAA"},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(web::base64_encode(bytes), expected) << bytes;
    EXPECT_EQ(web::base64_decode(expected), std::optional<std::string>(bytes)) << expected;
  }
  // Long input: no line breaks, length a multiple of four.
  const std::string long_text = web::base64_encode(std::string(1000, '\x9C'));
  // 1000 bytes is 333 full groups plus one byte, so 334 × 4 = 1336 characters ending in "==".
  EXPECT_EQ(long_text.size(), 1336u);
  EXPECT_EQ(long_text.find('\n'), std::string::npos);
  EXPECT_EQ(long_text.substr(0, 8), "nJycnJyc");
  EXPECT_EQ(long_text.substr(long_text.size() - 4), "nA==");
  EXPECT_EQ(web::base64_decode(long_text), std::optional<std::string>(std::string(1000, '\x9C')));
}

// Decoding returns no value for any text that is not whole four-character groups of the standard
// alphabet, with fill only at the end.
TEST(Base64Decode, RefusesAnythingButWholeGroupsOfTheAlphabet) {
  const std::vector<std::pair<const char*, std::string>> refused = {
      {"length not a multiple of four", "YWI"},
      {"fill in the middle of a group", "Y=WI"},
      {"space", "YW I"},
      {"line break", "YWI=\n"},
      {"fill followed by more groups", "YWI=YWI="},
      {"three fill characters", "Y==="},
      {"character outside the alphabet", "YW*="},
      {"URL-safe alphabet", "-_-_"},
  };
  // Spaces and line breaks are refused, not skipped.
  for (const auto& [what, text] : refused) EXPECT_FALSE(web::base64_decode(text).has_value()) << what;
}

}  // namespace
