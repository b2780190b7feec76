#pragma once
// The states a remote copy of a soldier has received from its owner, newest first, and where the
// copy is shown: interpolated between the two samples around a moment some way behind server
// time, never beyond the newest one. A copy that has received nothing yet is shown nowhere new (it
// stays at its creation pose rather than jumping to the world's origin).
#include <array>
#include <optional>

#include "engine/math/types.h"

namespace game {

class StateBuffer {
 public:
  static constexpr int kSize = 20;
  // Positions this far from the origin on any axis are not believed.
  static constexpr float kWorldBound = 10000;

  struct State {
    double timestamp = 0;  // server seconds at which the sample was sent
    engine::Vec3 pos{0, 0, 0};
  };

  enum class Added {
    Kept,
    Unusable,  // a time or position that is not a number, or a position beyond the world's bounds
    OutOfOrder,  // older than the newest kept sample
  };

  // Keeps a sample as the newest, the oldest falling out past kSize. An unusable or out-of-order
  // sample is dropped and changes nothing.
  Added Add(double timestamp, engine::Vec3 pos);

  // Where the copy is shown at server time `t` (already set back by the interpolation delay):
  // between the newest sample at or before `t` and the one after it, or at the newest one when
  // even that is older than `t`. None before the first sample.
  std::optional<engine::Vec3> PositionAt(double t) const;

  int Count() const { return count_; }
  // The i-th newest sample, 0 being the newest; i < Count().
  const State& operator[](int i) const { return states_[static_cast<std::size_t>(i)]; }

 private:
  std::array<State, kSize> states_{};
  int count_ = 0;
};

}  // namespace game
