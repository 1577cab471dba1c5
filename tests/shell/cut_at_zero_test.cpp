// Text from a fixed buffer ends at its first zero unit.
#include "shell/cut_at_zero.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/text.h"

namespace {

// Both functions must give the same prefix. A zero right after a double-byte character's second
// byte cuts there, so that character stays whole.
TEST(CutAtZero, KeepsWhatComesBeforeTheFirstZero) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"no zero", "abc", "abc"},
      {"empty", "", ""},
      {"zero first", std::string("\0abc", 4), ""},
      {"zero in the middle", std::string("ab\0cd", 5), "ab"},
      {"two zeros", std::string("a\0b\0", 4), "a"},
      {"zero after a double-byte character", std::string("\xD6\xD0\0x", 4), "\xD6\xD0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::up_to_first_zero(std::string_view(c.bytes)), c.expected) << c.what;
    EXPECT_EQ(text::bytes_to_text(c.bytes), c.expected) << c.what;
  }
  // The UTF-16 overload cuts at the first zero unit the same way: "ab\0c" keeps u"ab".
  const std::u16string wide(u"ab\0c", 4);
  EXPECT_EQ(text::up_to_first_zero(std::u16string_view(wide)), u"ab");
}

}  // namespace
