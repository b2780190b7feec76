#pragma once
// Durations in microseconds, counted in log-linear buckets (16 per power of two, exact below
// 32 µs), so recording is one increment and a percentile is read to within about 6 %.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace net {

class LatencyHistogram {
 public:
  void Add(double seconds, std::uint64_t count = 1) {
    if (count == 0) return;
    const double us = std::max(0.0, seconds * 1e6);
    const auto v = static_cast<std::uint64_t>(std::min(us, 1e12));
    counts_[Bucket(v)] += count;
    total_ += count;
    max_ = std::max(max_, v);
  }
  std::uint64_t Count() const { return total_; }
  std::uint64_t MaxMicros() const { return max_; }
  // The upper edge of the bucket holding the q-quantile (q in [0, 1]), in microseconds; 0 when empty.
  std::uint64_t QuantileMicros(double q) const {
    if (total_ == 0) return 0;
    const auto rank = static_cast<std::uint64_t>(std::clamp(q, 0.0, 1.0) * static_cast<double>(total_ - 1)) + 1;
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < kBuckets; ++i) {
      seen += counts_[i];
      if (seen >= rank) return std::min(UpperEdge(i), max_);
    }
    return max_;
  }
  void Clear() { *this = LatencyHistogram(); }

 private:
  static constexpr int kSub = 16;
  static constexpr int kExact = 32;
  static constexpr std::size_t kBuckets = kExact + (64 - 5) * kSub;

  static std::size_t Bucket(std::uint64_t v) {
    if (v < kExact) return static_cast<std::size_t>(v);
    const int e = 63 - std::countl_zero(v);  // 5 or more
    const auto sub = static_cast<std::size_t>((v >> (e - 4)) & (kSub - 1));
    return static_cast<std::size_t>(kExact + (e - 5) * kSub) + sub;
  }
  static std::uint64_t UpperEdge(std::size_t i) {
    if (i < kExact) return i;
    const int e = static_cast<int>((i - kExact) / kSub) + 5;
    const std::uint64_t sub = (i - kExact) % kSub;
    return ((kSub + sub + 1) << (e - 4)) - 1;
  }

  std::array<std::uint64_t, kBuckets> counts_{};
  std::uint64_t total_ = 0;
  std::uint64_t max_ = 0;
};

}  // namespace net
