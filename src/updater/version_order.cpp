#include "updater/version_order.h"

namespace updater {

namespace {

// The next part of `version` from `at`, without leading zeros; `at` moves past its dot.
std::string_view next_part(std::string_view version, std::size_t& at) {
  if (at >= version.size()) return {};
  std::size_t end = version.find('.', at);
  if (end == std::string_view::npos) end = version.size();
  std::string_view part = version.substr(at, end - at);
  at = end + 1;
  while (part.size() > 1 && part.front() == '0') part.remove_prefix(1);
  return part == "0" ? std::string_view() : part;
}

// Whole numbers of any length, as digit texts without leading zeros.
int compare_numbers(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

bool is_well_formed_version(std::string_view version) {
  if (version.empty() || version.size() > kMaxVersionBytes) return false;
  if (version.front() == '.' || version.back() == '.') return false;
  char previous = 0;
  for (const char c : version) {
    if (c == '.' && previous == '.') return false;
    if (c != '.' && (c < '0' || c > '9')) return false;
    previous = c;
  }
  return true;
}

int compare_versions(std::string_view a, std::string_view b) {
  std::size_t at_a = 0;
  std::size_t at_b = 0;
  while (at_a < a.size() || at_b < b.size()) {
    const int order = compare_numbers(next_part(a, at_a), next_part(b, at_b));
    if (order != 0) return order;
  }
  return 0;
}

}  // namespace updater
