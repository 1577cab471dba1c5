#include "shell/text.h"

#include <charconv>
#include <cmath>

#include "shell/cut_at_zero.h"
#include "shell/gbk_chars.h"

namespace text {
namespace {

unsigned char fold(unsigned char b) { return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + 32) : b; }

// Does `needle` occur at byte index i? When ignoring case, ASCII letters fold, but the
// second byte of a double-byte character of the needle is compared exactly.
bool matches_at(std::string_view hay, size_t i, std::string_view needle, bool ignore_case) {
  if (needle.size() > hay.size() - i) return false;
  if (!ignore_case) return hay.compare(i, needle.size(), needle) == 0;
  bool trail = false;
  for (size_t k = 0; k < needle.size(); ++k) {
    const auto h = static_cast<unsigned char>(hay[i + k]);
    const auto n = static_cast<unsigned char>(needle[k]);
    if (trail) {
      if (h != n) return false;
      trail = false;
    } else {
      if (fold(h) != fold(n)) return false;
      trail = starts_double_byte(n);
    }
  }
  return true;
}

// Zero-based index of the first match at or after the zero-based index `from`, stepping
// over double-byte characters; npos when none.
size_t find_index(std::string_view hay, std::string_view needle, size_t from, bool ignore_case) {
  if (needle.empty()) return std::string_view::npos;
  if (!ignore_case) {
    // Fast path: let the library find candidates, then confirm each lies on a character
    // boundary by stepping from the last confirmed boundary.
    size_t boundary = from;
    while (true) {
      const size_t cand = hay.find(needle, boundary);
      if (cand == std::string_view::npos) return cand;
      while (boundary < cand) boundary += char_width(hay, boundary);
      if (boundary == cand) return cand;
      // The candidate began on a second byte; resume at the next boundary.
    }
  }
  for (size_t i = from; i < hay.size() && needle.size() <= hay.size() - i; i += char_width(hay, i)) {
    if (matches_at(hay, i, needle, ignore_case)) return i;
  }
  return std::string_view::npos;
}

}  // namespace

long find(std::string_view haystack, std::string_view needle, long start, bool ignore_case) {
  if (start < 1) start = 1;
  const auto from = static_cast<size_t>(start - 1);
  if (from >= haystack.size()) return -1;
  const size_t at = find_index(haystack, needle, from, ignore_case);
  return at == std::string_view::npos ? -1 : static_cast<long>(at + 1);
}

bool contains(std::string_view haystack, std::string_view needle, bool ignore_case) {
  return find(haystack, needle, 1, ignore_case) != -1;
}

std::string replace_all(std::string_view subject, std::string_view from, std::string_view to, bool ignore_case) {
  if (from.empty()) return std::string(subject);
  std::string out;
  out.reserve(subject.size());
  size_t pos = 0;
  while (pos < subject.size()) {
    const size_t at = find_index(subject, from, pos, ignore_case);
    if (at == std::string_view::npos) break;
    out.append(subject.substr(pos, at - pos));
    out.append(to);
    pos = at + from.size();
  }
  if (pos < subject.size()) out.append(subject.substr(pos));
  return out;
}

std::vector<std::string> split(std::string_view subject, std::string_view separator) {
  std::vector<std::string> items;
  if (subject.empty()) return items;
  if (separator.empty()) {
    items.emplace_back(subject);
    return items;
  }
  size_t pos = 0;
  while (pos < subject.size()) {
    const size_t at = find_index(subject, separator, pos, false);
    if (at == std::string_view::npos) break;
    items.emplace_back(subject.substr(pos, at - pos));
    pos = at + separator.size();
  }
  if (pos < subject.size()) items.emplace_back(subject.substr(pos));
  return items;
}

std::string trim(std::string_view subject) {
  auto is_space_at = [&](size_t i) -> size_t {  // width of a space character at i, or 0
    if (subject[i] == ' ') return 1;
    if (i + 1 < subject.size() && static_cast<unsigned char>(subject[i]) == 0xA1 &&
        static_cast<unsigned char>(subject[i + 1]) == 0xA1)
      return 2;
    return 0;
  };
  size_t begin = 0;
  while (begin < subject.size()) {
    const size_t w = is_space_at(begin);
    if (w == 0) break;
    begin += w;
  }
  // Walk forward so that a trailing A1 A1 counts only when it is a whole character.
  size_t end = begin;
  for (size_t i = begin; i < subject.size();) {
    const size_t w = is_space_at(i);
    if (w != 0) {
      i += w;
      continue;
    }
    i += char_width(subject, i);
    end = i;
  }
  return std::string(subject.substr(begin, end - begin));
}

std::string bytes_to_text(std::string_view bytes) { return std::string(up_to_first_zero(bytes)); }

std::string ascii_lower(std::string_view subject) {
  std::string out(subject);
  for (size_t i = 0; i < out.size();) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (starts_double_byte(b)) {
      i += char_width(out, i);
    } else {
      out[i] = static_cast<char>(fold(b));
      ++i;
    }
  }
  return out;
}

std::string number_text(double value) {
  // to_chars ignores the process locale, which a GUI toolkit may have changed.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 13);
  return std::string(buf, r.ptr);
}

double round_half_away(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  // Scale by multiplying on both sides of the point so that whole powers of ten stay exact.
  const double factor = std::pow(10.0, decimals < 0 ? -decimals : decimals);
  const double scaled = decimals >= 0 ? value * factor : value / factor;
  if (!std::isfinite(scaled)) return value;
  // Decide the half on the shortest decimal form, so 2.675 rounds like the written number.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, scaled, std::chars_format::general, 15);
  double decimal = scaled;
  std::from_chars(buf, r.ptr, decimal);
  const double whole = std::round(decimal);
  return decimals >= 0 ? whole / factor : whole * factor;
}

}  // namespace text
