// The regex wrapper on arbitrary patterns and subjects: it never crashes or spins, putting
// every match back ("$&") gives the subject again, and removing matches never grows it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "regex/regex_wrapper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // First byte: the three switches; then the pattern, a zero byte and the subject.
  const uint8_t flags = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t cut = rest.find('\0');
  const std::string_view pattern = rest.substr(0, cut);
  const std::string_view subject = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);

  regex::RegexWrapper re;
  const bool created = re.Create(pattern, subject, flags & 1, flags & 2, flags & 4, flags & 8);
  if (!created) {
    if (!re.Replace("x").empty()) std::abort();
    return 0;
  }
  if (re.Replace("$&") != subject) std::abort();
  if (re.Replace("").size() > subject.size()) std::abort();
  const regex::RegexWrapper copy(re);
  if (copy.Replace("$&") != subject || copy.match_count() != re.match_count()) std::abort();
  return 0;
}
