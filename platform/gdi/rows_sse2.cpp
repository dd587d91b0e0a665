// The row sweep with SSE2 kernels, which every x86-64 processor has.
#include <emmintrin.h>

#include "platform/gdi/rows_sweep.h"

namespace mv::gdi::rows {
namespace {

// Rows this long and longer go to the library's copy.
constexpr int kLongRow = 64;

struct Sse2 {
  static inline __attribute__((always_inline)) void Copy4(uint32_t* out, const uint32_t* in) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
  }
  static inline __attribute__((always_inline)) void Copy(uint32_t* out, const uint32_t* in, int n) {
    if (n < 4) {
      for (int i = 0; i < n; ++i) out[i] = in[i];
      return;
    }
    if (n >= kLongRow) {
      std::memcpy(out, in, sizeof(uint32_t) * static_cast<size_t>(n));
      return;
    }
    for (int i = 0; i < n - 4; i += 4) Copy4(out + i, in + i);
    Copy4(out + n - 4, in + n - 4);  // the last four, overlapping the loop's last block
  }
  static inline __attribute__((always_inline)) void Mirror4(uint32_t* out, const uint32_t* last, int i) {
    // out[i..i+3] = last[-i], .., last[-i-3]
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last - i - 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)));
  }
  static inline __attribute__((always_inline)) void Mirror(uint32_t* out, const uint32_t* last, int n) {
    if (n < 4) {
      for (int i = 0; i < n; ++i) out[i] = last[-i];
      return;
    }
    for (int i = 0; i < n - 4; i += 4) Mirror4(out, last, i);
    Mirror4(out, last, n - 4);
  }
  // No variable shuffle in SSE2: near columns are gathered one by one too.
  template <bool kFalling, bool kTwoLoads>
  static inline __attribute__((always_inline)) void Near(uint32_t* out, const uint32_t* in,
                                                         const int32_t* index, int n) {
    GatherColumns(out, in, index, n);
  }
  static inline __attribute__((always_inline)) void Fill(uint32_t* out, uint32_t px, int n) {
    if (n < 4) {
      for (int i = 0; i < n; ++i) out[i] = px;
      return;
    }
    const __m128i v = _mm_set1_epi32(static_cast<int>(px));
    for (int i = 0; i < n - 4; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 4), v);
  }
};

}  // namespace

void DrawRowsSse2(const Target& target, const Draw* draws, size_t count, const int32_t* table,
                  const Order& order) {
  Sweep<Sse2>(target, draws, count, table, order);
}

}  // namespace mv::gdi::rows
