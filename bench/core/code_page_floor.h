// The floor of the code-page readers: one plain conversion of GBK text to UTF-16 by the
// platform's own converter (ICU's on Linux, the system's on Windows), set up once.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace bench {

void code_page_decode_floor(benchmark::State& state, const std::string& gbk_input);

// What the floor is, for the figure's note.
const char* code_page_floor_note();

}  // namespace bench
