// Compiling a pattern with the options that give it an ECMAScript-like meaning over GBK
// bytes, and a small per-thread cache of compiled patterns so that code which builds a
// fresh wrapper for the same pattern on every call does not pay for a compile each time.
#pragma once

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <string>
#include <string_view>

namespace regex {

using CompiledPattern = std::shared_ptr<const pcre2_code>;

// The compiled form of `pattern`, or null when the pattern is invalid. Compiled patterns
// are read-only, so the result may be shared with other threads.
CompiledPattern compile_cached(std::string_view pattern, bool case_sensitive, bool multi_line);

}  // namespace regex
