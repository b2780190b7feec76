#pragma once
// Seedable random numbers of one engine instance.
#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { Seed(seed); }
  void Seed(std::uint64_t seed);
  // Integer in [minInclusive, maxExclusive); equal bounds give that bound; reversed bounds
  // are swapped.
  int Range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  // Float in [0, 1].
  float Value();
  std::uint32_t NextU32();
  // The mapping Value uses from 32 random bits to [0, 1].
  static float UnitFloat(std::uint32_t bits);

 private:
  std::uint64_t state_ = 0;
  std::uint64_t inc_ = 0;
};

}  // namespace engine
