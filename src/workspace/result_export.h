// The text file the save button writes: the reworded text, or the text before and after,
// as UTF-8 with a byte-order mark and CR LF line breaks, so that every editor on Windows,
// old Notepad included, opens it as it was meant.
#pragma once

#include <string>

namespace workspace {

// `before` and `after` are GBK with CR LF line breaks.
std::string result_file_bytes(const std::string& before, const std::string& after, bool with_before);

}  // namespace workspace
