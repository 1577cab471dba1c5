#include "web/member_bytes.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace web {
namespace {

struct PlainBytes {
  bool plain[256];
  constexpr PlainBytes() : plain() {
    for (int b = 0; b < 0x80; ++b) plain[b] = b != '"' && b != '{' && b != '}' && b != ',';
  }
};
constexpr PlainBytes kPlain;

std::size_t scan_bytewise(const unsigned char* bytes, std::size_t from, std::size_t size) {
  while (from < size && kPlain.plain[bytes[from]]) ++from;
  return from;
}

#if defined(__SSE2__)
// A byte is not plain when its top bit is set or it equals one of the four; the compares
// give 0xFF for a hit, so or-ing them into the byte itself leaves the top bit to test.
__m128i not_plain_16(__m128i v) {
  const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8(','))),
                                    _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('{')), _mm_cmpeq_epi8(v, _mm_set1_epi8('}'))));
  return _mm_or_si128(v, hits);
}

std::size_t scan_sse2(const unsigned char* bytes, std::size_t size) {
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    const auto* p = reinterpret_cast<const __m128i*>(bytes + i);
    const __m128i any = _mm_or_si128(_mm_or_si128(not_plain_16(_mm_loadu_si128(p)), not_plain_16(_mm_loadu_si128(p + 1))),
                                     _mm_or_si128(not_plain_16(_mm_loadu_si128(p + 2)), not_plain_16(_mm_loadu_si128(p + 3))));
    if (_mm_movemask_epi8(any) != 0) break;
  }
  for (; i + 16 <= size; i += 16) {
    const int mask = _mm_movemask_epi8(not_plain_16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i))));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
  return scan_bytewise(bytes, i, size);
}
#endif

#if defined(__SSE2__) && defined(__GNUC__)
#define REWRITE_MEMBER_BYTES_AVX2 1
// The same test thirty-two bytes at a time, on processors that have AVX2 (checked once).
__attribute__((target("avx2"))) __m256i not_plain_32(__m256i v) {
  const __m256i hits =
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('"')), _mm256_cmpeq_epi8(v, _mm256_set1_epi8(','))),
                      _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('{')), _mm256_cmpeq_epi8(v, _mm256_set1_epi8('}'))));
  return _mm256_or_si256(v, hits);
}

__attribute__((target("avx2"))) std::size_t scan_avx2(const unsigned char* bytes, std::size_t size) {
  std::size_t i = 0;
  for (; i + 128 <= size; i += 128) {
    const auto* p = reinterpret_cast<const __m256i*>(bytes + i);
    const __m256i any =
        _mm256_or_si256(_mm256_or_si256(not_plain_32(_mm256_loadu_si256(p)), not_plain_32(_mm256_loadu_si256(p + 1))),
                        _mm256_or_si256(not_plain_32(_mm256_loadu_si256(p + 2)), not_plain_32(_mm256_loadu_si256(p + 3))));
    if (_mm256_movemask_epi8(any) != 0) break;
  }
  for (; i + 32 <= size; i += 32) {
    const int mask = _mm256_movemask_epi8(not_plain_32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i))));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
  return i + scan_sse2(bytes + i, size - i);
}

bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2") != 0;
  return yes;
}
#endif

// Short runs (Chinese text has a double-byte character every other byte) are not worth
// the set-up of a wide search.
constexpr std::size_t kWideFrom = 64;

}  // namespace

std::size_t plain_member_bytes(const unsigned char* bytes, std::size_t size) {
#if defined(REWRITE_MEMBER_BYTES_AVX2)
  if (size >= kWideFrom && has_avx2()) return scan_avx2(bytes, size);
#endif
#if defined(__SSE2__)
  return scan_sse2(bytes, size);
#else
  return scan_bytewise(bytes, 0, size);
#endif
}

}  // namespace web
