#pragma once
// A token bucket: `rate` tokens per second up to `burst`; Take fails when too few are left.
#include <algorithm>

namespace net {

class TokenBucket {
 public:
  TokenBucket() = default;
  TokenBucket(double rate, double burst, double now) : rate_(rate), burst_(burst), tokens_(burst), last_(now) {}
  bool Take(double amount, double now) {
    tokens_ = std::min(burst_, tokens_ + (now - last_) * rate_);
    last_ = now;
    if (tokens_ < amount) return false;
    tokens_ -= amount;
    return true;
  }

 private:
  double rate_ = 0, burst_ = 0, tokens_ = 0, last_ = 0;
};

}  // namespace net
