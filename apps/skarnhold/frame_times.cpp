/*
 * Keeps recent frame durations in a ring and picks quantiles from a copy, leaving the ring's order
 * alone.
 */
#include "apps/skarnhold/frame_times.h"

#include <algorithm>
#include <cmath>

namespace skarnhold {

void FrameTimes::Add(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) return;
  if (samples_.size() < kept_) {
    samples_.push_back(seconds);
  } else {
    samples_[next_] = seconds;
  }
  // Advances while filling too, so it is back at 0, the oldest sample, just when the ring is full.
  next_ = (next_ + 1) % kept_;
}

double FrameTimes::Quantile(double q) const {
  if (samples_.empty()) return 0;
  std::vector<double> sorted = samples_;
  // For 5 samples and q = 0.9, 0.9 * 4 = 3.6 rounds to rank 4, the largest.
  const auto rank =
      static_cast<std::size_t>(std::lround(std::clamp(q, 0.0, 1.0) * static_cast<double>(sorted.size() - 1)));
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(rank), sorted.end());
  return sorted[rank];
}

}  // namespace skarnhold
