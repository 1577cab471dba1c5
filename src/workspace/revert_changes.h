// Putting back the before side of some changes of a rewrite: one the writer picked, every
// one whose before side holds digits or Latin letters (names, figures, links the service
// should leave alone), or those that touched a protected word.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "workspace/change_pairs.h"

namespace workspace {

// Whether the GBK text holds a digit or a Latin letter, in ASCII or full width.
bool holds_digits_or_latin(std::string_view gbk);

// The indexes of the pairs whose before side holds digits or Latin letters.
std::vector<std::size_t> digit_or_latin_changes(const std::string& before, const std::vector<ChangePair>& pairs);

// The after text with the after span of each chosen pair replaced by its before span (both
// texts GBK, as compared). Indexes out of range are ignored, a repeated one counts once.
std::string revert_changes(const std::string& before, const std::string& after, const std::vector<ChangePair>& pairs,
                           std::vector<std::size_t> chosen);

}  // namespace workspace
