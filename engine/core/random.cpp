// A PCG32 generator (permuted congruential, 64-bit state, 32-bit output).
#include "engine/core/random.h"

#include <algorithm>
#include <utility>

namespace engine {

void Random::Seed(std::uint64_t seed) {
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  NextU32();
  state_ += seed ^ 0x853c49e6748fea9bULL;
  NextU32();
}

std::uint32_t Random::NextU32() {
  const std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (minInclusive == maxExclusive) return minInclusive;
  if (minInclusive > maxExclusive) std::swap(minInclusive, maxExclusive);
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Rejection keeps every value equally likely.
  const std::uint32_t limit = static_cast<std::uint32_t>(-span) % span;
  std::uint32_t r;
  do {
    r = NextU32();
  } while (r < limit);
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + r % span);
}

float Random::UnitFloat(std::uint32_t bits) {
  // 24 bits fill a float's mantissa exactly, and both 0 and 1 are reachable.
  return static_cast<float>(bits >> 8u) / static_cast<float>(0xFFFFFFu);
}

float Random::Value() { return UnitFloat(NextU32()); }

float Random::Range(float minInclusive, float maxInclusive) {
  const float t = Value();
  // This form gives exactly the bounds at t = 0 and t = 1.
  const float v = (1.0f - t) * minInclusive + t * maxInclusive;
  return std::clamp(v, std::min(minInclusive, maxInclusive), std::max(minInclusive, maxInclusive));
}

}  // namespace engine
