#include "engine/math/mathf.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::math {

Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
Color Lerp(const Color& a, const Color& b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

bool IsFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float Repeat(float t, float length) {
  if (!(length > 0)) return 0;
  const float r = t - std::floor(t / length) * length;
  return r >= length || r < 0 ? 0.0f : r;
}

float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
  const Vec3 d = target - current;
  const float length = glm::length(d);
  if (length <= maxDelta || length == 0.0f) return target;
  return current + d / length * maxDelta;
}

Quat AngleAxis(float degrees, Vec3 axis) {
  const float length = glm::length(axis);
  if (length == 0.0f) return Quat(1, 0, 0, 0);
  return glm::angleAxis(degrees * kDeg2Rad, axis / length);
}

// Rotations about the axes follow the usual formulas; with x right, y up and z forward they turn
// a positive yaw from forward towards right, and a positive pitch from forward towards down.
Quat Euler(float pitchX, float yawY, float rollZ) {
  return AngleAxis(yawY, {0, 1, 0}) * AngleAxis(pitchX, {1, 0, 0}) * AngleAxis(rollZ, {0, 0, 1});
}

namespace {
float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  return d >= 360.0f ? 0.0f : d;
}
}  // namespace

Vec3 EulerAngles(const Quat& q) {
  // With R = Ry * Rx * Rz: R[1][2] = -sin(x), R[0][2] = sin(y)cos(x), R[2][2] = cos(y)cos(x),
  // R[1][0] = cos(x)sin(z), R[1][1] = cos(x)cos(z) (row, column). glm stores columns first.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float sinX = -m[2][1];
  float x, y, z;
  if (std::fabs(sinX) < 0.9999995f) {
    x = std::asin(sinX);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down: yaw and roll turn about the same axis; all of it is yaw.
    x = sinX > 0 ? kPi / 2 : -kPi / 2;
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  const float length = glm::length(forward);
  if (length == 0.0f) return Quat(1, 0, 0, 0);
  const Vec3 z = forward / length;
  Vec3 x = glm::cross(up, z);
  if (glm::dot(x, x) < 1e-12f) {
    // `up` is parallel to forward: any perpendicular will do; take the one nearest world x.
    x = glm::cross(std::fabs(z.y) < 0.999f ? Vec3(0, 1, 0) : Vec3(0, 0, -1), z);
  }
  x = glm::normalize(x);
  const Vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float Angle(const Quat& a, const Quat& b) {
  const float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  return 2.0f * std::acos(Clamp(d, 0.0f, 1.0f)) * kRad2Deg;
}

float Angle(Vec3 a, Vec3 b) {
  const float denominator = glm::length(a) * glm::length(b);
  if (denominator == 0.0f) return 0;
  return std::acos(Clamp(glm::dot(a, b) / denominator, -1.0f, 1.0f)) * kRad2Deg;
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, Clamp01(t))); }

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle == 0.0f || maxDegrees >= angle) return to;
  if (maxDegrees <= 0) return from;
  return glm::normalize(glm::slerp(from, to, maxDegrees / angle));
}

}  // namespace engine::math
