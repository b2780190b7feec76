/*
 * Converts direction vectors to yaw and pitch in degrees and back, and measures or limits the turn
 * between two such looks.
 */
#include "game/bots/view_angles.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/math/mathf.h"

namespace game::bots {
namespace {

engine::Vec3 DirectionOf(ViewAngles a) {
  const float yaw = a.yaw * engine::math::kDeg2Rad, pitch = a.pitch * engine::math::kDeg2Rad;
  return {std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}

}  // namespace

ViewAngles AnglesOf(engine::Vec3 d) {
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  // A vector with no usable length has no direction, so it yields yaw 0 and pitch 0.
  if (flat < 1e-6f && std::abs(d.y) < 1e-6f) return {};
  return {std::atan2(d.x, d.z) * engine::math::kRad2Deg, std::atan2(d.y, flat) * engine::math::kRad2Deg};
}

ViewAngles AnglesTo(engine::Vec3 from, engine::Vec3 to) { return AnglesOf(to - from); }

ViewAngles TurnTowards(ViewAngles current, ViewAngles target, float maxDegrees) {
  const float dyaw = engine::math::DeltaAngle(current.yaw, target.yaw);
  const float dpitch = target.pitch - current.pitch;
  const float length = std::sqrt(dyaw * dyaw + dpitch * dpitch);
  const float limit = std::max(maxDegrees, 0.0f);
  // Yaw and pitch shrink together, keeping the turn's direction: a turn of (30, 40) is 50 long, so
  // a limit of 10 scales it by 0.2 to (6, 8).
  if (length <= limit || length < 1e-6f) return {dyaw, dpitch};
  const float scale = limit / length;
  return {dyaw * scale, dpitch * scale};
}

float AngleBetween(ViewAngles a, ViewAngles b) {
  // Rounding can push the dot product just past 1, where acos would return NaN.
  const float cosine = std::clamp(glm::dot(DirectionOf(a), DirectionOf(b)), -1.0f, 1.0f);
  return std::acos(cosine) * engine::math::kRad2Deg;
}

}  // namespace game::bots
