// Every routine is total: whatever bytes arrive, it returns a result without crashing,
// hanging or reading out of bounds (this suite also runs under AddressSanitizer).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "regex/regex_wrapper.h"
#include "shell/code_pages.h"
#include "shell/text.h"
#include "web/codecs.h"
#include "web/reply_readers.h"

namespace {

// Fixed edge cases are followed by 200 random strings whose lengths grow by 7 from 1 to 1394
// bytes.
std::vector<std::string> hostile_inputs() {
  std::vector<std::string> inputs = {
      "",
      "\x81",
      "a\x81",
      "\\",
      "\\\\\\",
      "%",
      "%u",
      "%u12",
      "%u12G4",
      "\\u12",
      "\\x",
      "\\x4",
      "\\400",
      "\r",
      "\r\r\n\n",
      "'",
      "\x81'",
      "{",
      "}",
      "}{",
      "{\"",
      std::string(1, '\0'),
      std::string("a\0\\", 3),
      std::string(100000, '{') + "code:1" + std::string(100000, '}'),
      std::string(1 << 20, '\\'),
      std::string(1 << 20, '\x81'),
      std::string(1 << 20, '\n'),
  };
  // The fixed seed gives every run the same inputs, so a failure reproduces.
  std::mt19937 rng(20261212);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> special(0, 9);
  // The ten characters match the 0 to 9 range of special. A first draw below 5 picks one of them,
  // so about half of the bytes are special.
  const char specials[] = "\\%u{}\",:'\r";
  for (int n = 0; n < 200; ++n) {
    std::string s;
    const int len = 1 + n * 7;
    for (int i = 0; i < len; ++i) {
      s.push_back(special(rng) < 5 ? specials[special(rng)] : static_cast<char>(byte(rng)));
    }
    inputs.push_back(s);
  }
  return inputs;
}

TEST(HostileInput, EveryRoutineReturnsAResult) {
  for (const std::string& input : hostile_inputs()) {
    const std::string decoded = web::decode_u_escapes(input);
    // A zero code unit ends the decoded text, so no NUL byte can appear in it.
    EXPECT_EQ(decoded.find('\0'), std::string::npos);
    EXPECT_GE(text::char_count(input), 0);
    EXPECT_LE(text::char_count(input), static_cast<long>(input.size()));
    // Output of utf8_to_gbk must come back unchanged from a trip through UTF-8.
    EXPECT_EQ(text::utf8_to_gbk(text::gbk_to_utf8(text::utf8_to_gbk(input))), text::utf8_to_gbk(input))
        << "GBK text from UTF-8 survives a round trip";
    const std::string encoded = web::url_encode(input, web::kFormValue);
    // kFormValue output may hold only '%' escapes and the unreserved letters, digits, '-' and '.'.
    EXPECT_EQ(encoded.find_first_not_of("%-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
              std::string::npos);
    EXPECT_LE(text::utf16le_to_text(input).size(), input.size());

    const std::string value = web::json_field(input, "code");
    EXPECT_LE(value.size(), input.size());
    const std::string between = web::text_between(input, "{", "}");
    EXPECT_LE(between.size(), input.size());

    regex::RegexWrapper re;
    re.Create(R"(\n\s*\r)", input);
    EXPECT_LE(re.Replace("").size(), input.size());
    regex::RegexWrapper invalid;
    // The first 64 bytes serve as a pattern. Only the absence of a crash is checked, so the
    // Replace result is discarded.
    invalid.Create(input.substr(0, 64), input);  // the input as a pattern, valid or not
    invalid.Replace("$1$&");

    const auto items = text::split(input, ",");
    EXPECT_LE(items.size(), input.size() + 1);
    EXPECT_LE(text::trim(input).size(), input.size());
  }
}

// Nesting 100000 deep does not hide the member: json_field still returns the value of "code".
TEST(HostileInput, DeeplyNestedBracesFlattenIntoMembers) {
  const std::string reply = std::string(100000, '{') + "a:1,code:2" + std::string(100000, '}');
  EXPECT_EQ(web::json_field(reply, "code"), "2");
}

TEST(HostileInput, MegabyteEscapedReplyDecodes) {
  std::string reply;
  for (int i = 0; i < 100000; ++i) reply += "\\u4e2d\\r\\n";
  const std::string decoded = web::decode_u_escapes(reply);
  EXPECT_EQ(decoded.size(), 100000u * 4);
  EXPECT_EQ(decoded.substr(0, 4), text::gbk("中") + "\r\n");
}

}  // namespace
