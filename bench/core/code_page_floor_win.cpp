/*
 * Measures the floor on Windows. Each timed round is one MultiByteToWideChar call for code page
 * 936, writing into a buffer allocated before the loop.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "bench/core/code_page_floor.h"

namespace bench {

void code_page_decode_floor(benchmark::State& state, const std::string& gbk_input) {
  std::wstring out(gbk_input.size() + 16, L'\0');
  for (auto _ : state) {
    const int n = MultiByteToWideChar(936, 0, gbk_input.data(), static_cast<int>(gbk_input.size()), out.data(),
                                      static_cast<int>(out.size()));
    benchmark::DoNotOptimize(n);
    // Marking both the count and the buffer as used keeps the call from being dropped as dead
    // code.
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gbk_input.size()));
}

const char* code_page_floor_note() { return "floor: one MultiByteToWideChar call"; }

}  // namespace bench
