/*
 * Measures the GBK-to-UTF-16 floor with ICU. The windows-936 converter is opened before the timing
 * loop and closed after it, so each timed round is a single ucnv_toUChars call into a buffer that
 * is sized once.
 */
#include <unicode/ucnv.h>

#include "bench/core/code_page_floor.h"

namespace bench {

void code_page_decode_floor(benchmark::State& state, const std::string& gbk_input) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter* conv = ucnv_open("windows-936", &err);
  std::u16string out(gbk_input.size() + 16, u'\0');
  for (auto _ : state) {
    // ICU calls do nothing when the error code already holds a failure, so it is reset before
    // every round.
    err = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                    gbk_input.data(), static_cast<int32_t>(gbk_input.size()), &err);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(out.data());
  }
  ucnv_close(conv);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gbk_input.size()));
}

const char* code_page_floor_note() { return "floor: one ICU conversion"; }

}  // namespace bench
