// text_between and the byte search under it on arbitrary texts and markers: the result
// lies between the markers, and the search agrees with a plain byte-by-byte walk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "shell/text.h"
#include "web/reply_readers.h"

namespace {

using fuzz::require;

unsigned char fold(unsigned char b) { return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + 32) : b; }

// The search written as plainly as possible: try each character start in turn.
long plain_find(std::string_view hay, std::string_view needle, long start, bool ignore_case) {
  if (needle.empty()) return -1;
  size_t i = start < 1 ? 0 : static_cast<size_t>(start - 1);
  while (i + needle.size() <= hay.size()) {
    bool same = true;
    bool trail = false;
    for (size_t k = 0; k < needle.size() && same; ++k) {
      const auto h = static_cast<unsigned char>(hay[i + k]);
      const auto n = static_cast<unsigned char>(needle[k]);
      same = (ignore_case && !trail) ? fold(h) == fold(n) : h == n;
      trail = !trail && n >= 0x80;
    }
    if (same) return static_cast<long>(i) + 1;
    i += static_cast<unsigned char>(hay[i]) >= 0x80 ? 2 : 1;
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // First byte: start position; second: ignore case; then text, left and right marker,
  // separated by zero bytes.
  const long start = static_cast<signed char>(data[0]);
  const bool ignore_case = (data[1] & 1) != 0;
  std::vector<std::string> parts;
  std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  for (int k = 0; k < 3; ++k) {
    const size_t cut = rest.find('\0');
    parts.emplace_back(rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  }
  const std::string& text = parts[0];
  const std::string& left = parts[1];
  const std::string& right = parts[2];

  for (const std::string* needle : {&left, &right}) {
    require(text::find(text, *needle, start, ignore_case) == plain_find(text, *needle, start, ignore_case));
  }

  const std::string between = web::text_between(text, left, right, start, ignore_case);
  require(between.size() <= text.size());
  const std::string placeholder = "#\xD2\xFD\xBA\xC5";
  const std::string l = text::replace_all(left, placeholder, "\"");
  const std::string r = text::replace_all(right, placeholder, "\"");
  const long at_left = text::find(text, l, start, ignore_case);
  if (at_left != -1 && text::find(text, r, at_left + static_cast<long>(l.size()), ignore_case) != -1) {
    // Found: the result sits right after the left marker and is followed by the right one.
    const size_t from = static_cast<size_t>(at_left - 1) + l.size();
    require(text.compare(from, between.size(), between) == 0);
    require(plain_find(text, r, static_cast<long>(from + 1), ignore_case) == static_cast<long>(from + between.size() + 1));
  } else {
    require(between.empty());
  }
  return 0;
}
