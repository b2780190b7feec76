#pragma once
// One monotonic clock for every thread of the load generator: send and receive stamps compare.
#include <chrono>

namespace load {

struct Clock {
  std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
  double operator()() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count(); }
};

}  // namespace load
