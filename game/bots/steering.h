#pragma once
// Following a path on foot: the way points one after the other, the next taken once the soldier
// is close to the current one, and the stick that walks a direction whatever way the soldier
// faces (so it can walk one way and look another).
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/math/types.h"

namespace game::bots {

class PathFollower {
 public:
  static constexpr float kReachedDistance = 0.7f;

  void SetPath(std::vector<engine::Vec3> points);
  void Clear() { points_.clear(), next_ = 0; }
  // The flat direction (unit, y 0) towards the current way point; none once the last is reached
  // or without a path.
  [[nodiscard]] std::optional<engine::Vec3> Direction(engine::Vec3 position);
  bool Arrived() const { return next_ >= points_.size(); }
  // The way point being walked to (none once arrived).
  std::optional<engine::Vec3> NextPoint() const;
  std::size_t NextIndex() const { return next_; }

 private:
  std::vector<engine::Vec3> points_;
  std::size_t next_ = 0;
};

// The stick (strafe, forward; length at most 1) that walks along the flat `direction` for a
// soldier facing `yawDegrees` (0 along +z, 90 along +x).
engine::Vec2 StickFor(engine::Vec3 direction, float yawDegrees);

}  // namespace game::bots
