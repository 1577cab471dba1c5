// Versions as the manifest publishes them: dotted numbers such as "2.3" or "2.10.1".
#pragma once

#include <string_view>

namespace updater {

inline constexpr std::size_t kMaxVersionBytes = 32;

// Digits and dots only, at most kMaxVersionBytes, no empty part ("2..3", ".2", "2." are not).
bool is_well_formed_version(std::string_view version);

// Compares two well-formed versions part by part as whole numbers (so "2.10" is above
// "2.9"); a missing part counts as 0 ("2.3" equals "2.3.0"). Negative, 0 or positive.
int compare_versions(std::string_view a, std::string_view b);

}  // namespace updater
