/*
 * Stores received positions newest first and blends two neighbours to answer where a soldier was
 * at a given time. Add refuses samples that would break the descending timestamps, because the
 * search in PositionAt stops at the first one not later than the time asked for.
 */
#include "game/player/state_buffer.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"

namespace game {
namespace {

// Below this, two samples count as sent at the same moment and the older one is shown.
constexpr double kSameMoment = 0.0001;

bool Usable(double timestamp, engine::Vec3 p) {
  const auto inside = [](float v) { return std::isfinite(v) && std::fabs(v) <= StateBuffer::kWorldBound; };
  return std::isfinite(timestamp) && inside(p.x) && inside(p.y) && inside(p.z);
}

}  // namespace

StateBuffer::Added StateBuffer::Add(double timestamp, engine::Vec3 pos) {
  if (!Usable(timestamp, pos)) return Added::Unusable;
  // An equal timestamp passes, and the later arrival goes in front.
  if (count_ > 0 && timestamp < states_[0].timestamp) return Added::OutOfOrder;
  std::move_backward(states_.begin(), states_.end() - 1, states_.end());
  states_[0] = State{timestamp, pos};
  count_ = std::min(count_ + 1, kSize);
  return Added::Kept;
}

std::optional<engine::Vec3> StateBuffer::PositionAt(double t) const {
  if (count_ == 0) return std::nullopt;
  // Written as a negation so that a NaN time also returns the newest position.
  if (!(states_[0].timestamp > t)) return states_[0].pos;
  int i = 0;
  while (i < count_ - 1 && states_[static_cast<std::size_t>(i)].timestamp > t) ++i;
  const State& lhs = states_[static_cast<std::size_t>(i)];
  const State& rhs = states_[static_cast<std::size_t>(std::max(i - 1, 0))];
  const double length = rhs.timestamp - lhs.timestamp;
  // Samples at 10.0 and 10.1 asked for 10.075 give 0.75; near-equal times skip the division.
  const double u = length > kSameMoment ? (t - lhs.timestamp) / length : 0.0;
  return engine::math::Lerp(lhs.pos, rhs.pos, static_cast<float>(u));
}

}  // namespace game
