// The program's random generator: single-precision draws u with 0 <= u < 1, a 24-bit linear
// congruential sequence that can be re-seeded from the clock. One generator serves the whole
// program, as the runtime's did: the random orders and the effects that re-seed it share it.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <initializer_list>

namespace mv {

class RandomGenerator {
 public:
  // The next draw, 0 <= u < 1. A scripted value (tests) comes first while any is queued.
  float Rnd() {
    if (!script_.empty()) {
      const float u = script_.front();
      script_.pop_front();
      return u;
    }
    state_ = (state_ * 1140671485u + 12820163u) & 0xFFFFFFu;
    return static_cast<float>(state_) / 16777216.0f;
  }

  // Re-seeds from a number: its bits replace the middle 16 bits of the state.
  void Randomize(double seed) {
    uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    const auto high = static_cast<uint32_t>(bits >> 32);
    const uint32_t mixed = (((high & 0xFFFFu) ^ (high >> 16)) << 8) & 0x00FFFF00u;
    state_ = (state_ & 0xFF0000FFu) | mixed;
  }

  // Re-seeds from the seconds since midnight, with their fraction. While a script is queued the
  // state is left alone, so scripted draws stay predictable.
  void Randomize() {
    if (script_.empty()) Randomize(SecondsSinceMidnight());
  }

  // Tests: queue the values the next draws return.
  void Script(std::initializer_list<float> values) { script_.insert(script_.end(), values); }
  void ClearScript() { script_.clear(); }

 private:
  static double SecondsSinceMidnight() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto frac = std::chrono::duration<double>(now.time_since_epoch()).count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + (frac - std::floor(frac));
  }

  uint32_t state_ = 0x50000u;
  std::deque<float> script_;
};

// The one generator of the program.
inline RandomGenerator& Random() {
  static RandomGenerator generator;
  return generator;
}

inline float Rnd() {
  return Random().Rnd();
}
inline void Randomize() {
  Random().Randomize();
}

// A random whole number from lo to hi: lo + floor((hi - lo + 1) * u), in single precision.
inline int32_t RndInt(int32_t lo, int32_t hi) {
  const float span = static_cast<float>(hi - lo + 1) * Rnd();
  return lo + static_cast<int32_t>(std::floor(span));
}

}  // namespace mv
