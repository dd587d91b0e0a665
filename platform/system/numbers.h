// Numeric conventions shared by the engine and every effect.
//
// A real converted to an integer rounds to the nearest integer, halves to even (the FPU's default
// mode; std::round would round halves away from zero and shift strips by a pixel). The integer
// division `\` rounds a real operand that way first, then truncates toward zero.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>

namespace mv {

// Real to 32-bit integer, halves to even.
inline int32_t CLng(double v) {
  return static_cast<int32_t>(std::nearbyint(v));
}

// Real to 16-bit integer, halves to even, wrapped like a stored 16-bit field.
inline int16_t CInt(double v) {
  return static_cast<int16_t>(static_cast<uint16_t>(CLng(v)));
}

// `a \ b`: both operands rounded half to even, then divided with truncation. b == 0 gives 0
// (callers never divide by zero; this keeps a damaged setting from crashing the show).
inline int32_t IntDiv(double a, double b) {
  const int64_t ia = CLng(a);
  const int64_t ib = CLng(b);
  return ib == 0 ? 0 : static_cast<int32_t>(ia / ib);
}

// Int(): the largest integer not above v.
inline int32_t VbInt(double v) {
  return static_cast<int32_t>(std::floor(v));
}

// Fix(): v truncated toward zero.
inline int32_t VbFix(double v) {
  return static_cast<int32_t>(std::trunc(v));
}

// Single-precision arithmetic, where a computation keeps its intermediate values in 32 bits.
inline float Sng(double v) {
  return static_cast<float>(v);
}

// A 16-bit stored field, wrapped.
inline int16_t Wrap16(int32_t v) {
  return static_cast<int16_t>(static_cast<uint16_t>(v));
}

// Clamp a stored value to its documented range.
template <typename T>
constexpr T ClampTo(T v, T lo, T hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace mv
