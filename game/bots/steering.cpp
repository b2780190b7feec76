/*
 * Walks a soldier along way points and turns a world direction into stick input for the way it
 * faces.
 */
#include "game/bots/steering.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/math/mathf.h"

namespace game::bots {

void PathFollower::SetPath(std::vector<engine::Vec3> points) {
  points_ = std::move(points);
  next_ = points_.empty() ? 0 : 1;  // the first point is where the soldier stands
  // A lone point is kept as the goal instead of being skipped as the start.
  if (points_.size() == 1) next_ = 0;
}

std::optional<engine::Vec3> PathFollower::Direction(engine::Vec3 position) {
  while (next_ < points_.size()) {
    engine::Vec3 to = points_[next_] - position;
    // Height is ignored, so a way point straight above or below counts as reached.
    to.y = 0;
    const float distance = glm::length(to);
    // Being beyond kReachedDistance also keeps the length from being zero.
    if (distance > kReachedDistance) return to / distance;
    ++next_;
  }
  return std::nullopt;
}

std::optional<engine::Vec3> PathFollower::NextPoint() const {
  if (next_ >= points_.size()) return std::nullopt;
  return points_[next_];
}

engine::Vec2 StickFor(engine::Vec3 direction, float yawDegrees) {
  const float yaw = yawDegrees * engine::math::kDeg2Rad;
  // At a yaw of 90 forward is +x and right is -z, so walking along +x gives the stick (0, 1).
  const engine::Vec3 forward{std::sin(yaw), 0, std::cos(yaw)};
  const engine::Vec3 right{std::cos(yaw), 0, -std::sin(yaw)};
  engine::Vec2 stick{glm::dot(direction, right), glm::dot(direction, forward)};
  const float length = glm::length(stick);
  if (length > 1) stick /= length;
  return stick;
}

}  // namespace game::bots
