// The row sweep with AVX2 kernels, for processors that have it (DrawRows asks the processor once).
#pragma GCC target("avx2")
#if defined(__clang__)  // clang does not take the GCC pragma
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#endif

#include <immintrin.h>

#include "platform/gdi/rows_sweep.h"

namespace mv::gdi::rows {
namespace {

// Rows of this many pixels and more go to memcpy instead of the 8-wide loop.
constexpr int kLongRow = 64;

inline __attribute__((always_inline)) __m128i Load4(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline __attribute__((always_inline)) void Store4(uint32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline __attribute__((always_inline)) __m256i Load8(const uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline __attribute__((always_inline)) void Store8(uint32_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Blocks of 8, the last one overlapping the one before; 4..7 pixels as two overlapping 4s.
struct Avx2 {
  static inline __attribute__((always_inline)) void Copy(uint32_t* out, const uint32_t* in, int n) {
    if (n < 4) {
      for (int i = 0; i < n; ++i) out[i] = in[i];
    } else if (n < 8) {
      // For 4 to 7 pixels, both loads come before either store, and the two 4-pixel stores overlap
      // in the middle: n = 6 writes pixels 0..3, then 2..5.
      const __m128i a = Load4(in), b = Load4(in + n - 4);
      Store4(out, a);
      Store4(out + n - 4, b);
    } else if (n < kLongRow) {
      // The loop stops short of the last block, which the overlapping store below covers: n = 20
      // stores at 0 and 8, then at 12.
      for (int i = 0; i < n - 8; i += 8) Store8(out + i, Load8(in + i));
      Store8(out + n - 8, Load8(in + n - 8));
    } else {
      std::memcpy(out, in, sizeof(uint32_t) * static_cast<size_t>(n));
    }
  }
  // `last` points at the source pixel of out[0`]`; the row reads leftwards from there, down to
  // last[-(n - 1)].
  static inline __attribute__((always_inline)) void Mirror(uint32_t* out, const uint32_t* last, int n) {
    if (n < 4) {
      for (int i = 0; i < n; ++i) out[i] = last[-i];
    } else if (n < 8) {
      // Shuffle (0, 1, 2, 3) reverses the four lanes; b, loaded at last - n + 1, lands reversed on
      // out[n - 4 .. n - 1].
      const __m128i a = _mm_shuffle_epi32(Load4(last - 3), _MM_SHUFFLE(0, 1, 2, 3));
      const __m128i b = _mm_shuffle_epi32(Load4(last - n + 1), _MM_SHUFFLE(0, 1, 2, 3));
      Store4(out, a);
      Store4(out + n - 4, b);
    } else {
      const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
      for (int i = 0; i < n - 8; i += 8)
        Store8(out + i, _mm256_permutevar8x32_epi32(Load8(last - i - 7), reverse));
      Store8(out + n - 8, _mm256_permutevar8x32_epi32(Load8(last - n + 1), reverse));
    }
  }
  // Eight pixels whose source columns lie within 8 (or 16) of the lowest: one (or two) loads
  // from there and a shuffle, instead of eight loads.
  template <bool kFalling, bool kTwoLoads>
  static inline __attribute__((always_inline)) __m256i Near8(const uint32_t* in, const int32_t* index) {
    // The lowest source column is the first entry, or the eighth when the columns run down.
    const int low = kFalling ? index[7] : index[0];
    const __m256i rel =
        _mm256_sub_epi32(Load8(reinterpret_cast<const uint32_t*>(index)), _mm256_set1_epi32(low));
    // The permute uses only the low 3 bits of each index, so lanes with rel 8..15 take in[low +
    // rel - 8] from a; b supplies in[low + rel], and the blend keeps b for those lanes. The loads
    // reach up to 15 pixels past low, within kReadSlack.
    const __m256i a = _mm256_permutevar8x32_epi32(Load8(in + low), rel);
    if (!kTwoLoads) return a;
    const __m256i b = _mm256_permutevar8x32_epi32(Load8(in + low + 8), rel);
    return _mm256_blendv_epi8(a, b, _mm256_cmpgt_epi32(rel, _mm256_set1_epi32(7)));
  }
  template <bool kFalling, bool kTwoLoads>
  static inline __attribute__((always_inline)) void Near(uint32_t* out, const uint32_t* in,
                                                         const int32_t* index, int n) {
    // n >= 8: a row with a Within spread has at least 8 pixels.
    for (int i = 0; i < n - 8; i += 8) Store8(out + i, Near8<kFalling, kTwoLoads>(in, index + i));
    // The last block overlaps the one before, as in Copy.
    Store8(out + n - 8, Near8<kFalling, kTwoLoads>(in, index + n - 8));
  }
  static inline __attribute__((always_inline)) void Fill(uint32_t* out, uint32_t px, int n) {
    if (n < 4) {
      for (int i = 0; i < n; ++i) out[i] = px;
    } else if (n < 8) {
      const __m128i v = _mm_set1_epi32(static_cast<int>(px));
      Store4(out, v);
      Store4(out + n - 4, v);
    } else {
      const __m256i v = _mm256_set1_epi32(static_cast<int>(px));
      for (int i = 0; i < n - 8; i += 8) Store8(out + i, v);
      Store8(out + n - 8, v);
    }
  }
};

}  // namespace

void DrawRowsAvx2(const Target& target, const Draw* draws, size_t count, const int32_t* table,
                  const Order& order) {
  // Builds the shared sweep with these kernels; DrawRows picks this build when UsesAvx2 holds.
  Sweep<Avx2>(target, draws, count, table, order);
}

}  // namespace mv::gdi::rows

#if defined(__clang__)
#pragma clang attribute pop
#endif
