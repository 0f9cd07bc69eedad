#pragma once

#include <cstdint>

namespace engine {

/// The one random source of an engine (xoshiro256**, seeded through splitmix64), so a seed
/// reproduces every draw on every platform.
class Random {
 public:
  explicit Random(uint64_t seed = 0x9E3779B97F4A7C15ull) { Seed(seed); }
  void Seed(uint64_t seed);

  /// Uniform integer in [min, maxExclusive); returns min when the range is empty.
  int Range(int min, int maxExclusive);
  /// Uniform float in [min, max], both ends included.
  float Range(float min, float max);
  /// Uniform float in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }
  uint64_t NextU64();

 private:
  uint64_t s_[4];
};

}  // namespace engine
