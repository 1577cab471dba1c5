// Which addresses the updater fetches a program file from.
#include "updater/http_url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The scheme match ignores letter case but needs both slashes and at least one character after
// them; anything before the scheme, even a single space, refuses the address.
TEST(HttpUrl, AcceptsOnlyHttpAndHttpsWithSomethingAfterTheScheme) {
  struct Case {
    std::string url;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:8080/release/app", true},
      {"https://h/a.exe", true},
      {"HTTP://H/A", true},
      {"hTtPs://h", true},
      {"http://x", true},
      {"http://", false},
      {"https://", false},
      {"http:/h/a", false},
      {"ftp://h/a", false},
      {"file:///tmp/a", false},
      {" http://h/a", false},
      {"httpx://h", false},
      {"", false},
      {"\xB0\xA1http://h", false},
  };
  // The address is streamed with each failure, so the case that failed is named.
  for (const auto& c : cases) EXPECT_EQ(updater::is_http_url(c.url), c.accepted) << c.url;
}

}  // namespace
