/*
 * Builds a timed curve once and then samples it. The constructor works in a fixed order, each step
 * reading the one before: positions, arrival times, position tangents, look directions, direction
 * tangents. At folds the given time into one forward pass according to the mode, and Along finds
 * the leg for that time and blends its two ends.
 */
#include "game/ambience/flight_path.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflect.h"

namespace game {
namespace {

engine::Vec3 Finite(engine::Vec3 v) {
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(v[i])) v[i] = 0;
  return v;
}

float Length(engine::Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

engine::Vec3 Unit(engine::Vec3 v, engine::Vec3 fallback) {
  const float length = Length(v);
  return length > 1e-6f ? v / length : fallback;
}

float LegTime(const FlightPoint& from, engine::Vec3 start, engine::Vec3 end) {
  if (std::isfinite(from.time) && from.time > 0) return from.time;
  const float length = Length(end - start);
  // Two points in the same place with only a speed set fall through to the default time, because
  // Along divides by the leg's duration and it must not be zero.
  if (std::isfinite(from.speed) && from.speed > 0 && length > 0) return length / from.speed;
  return FlightPath::kDefaultLegTime;
}

// Cubic Hermite between p0 and p1 with tangents (per second) m0 and m1 over a leg of d seconds.
engine::Vec3 Hermite(engine::Vec3 p0, engine::Vec3 m0, engine::Vec3 p1, engine::Vec3 m1, float d, float s) {
  const float s2 = s * s;
  const float s3 = s2 * s;
  // The tangents are per second while s runs from 0 to 1 over the leg, so they are scaled by d.
  return (2 * s3 - 3 * s2 + 1) * p0 + (s3 - 2 * s2 + s) * d * m0 + (-2 * s3 + 3 * s2) * p1 + (s3 - s2) * d * m1;
}

}  // namespace

void FlightPoint::Reflect(engine::Reflector& r) {
  r.Field("position", position);
  r.Field("direction", direction);
  r.Field("time", time);
  r.Field("speed", speed);
}

FlightPath::FlightPath(const std::vector<FlightPoint>& points, FlightMode mode) : mode_(mode) {
  const std::size_t n = points.size();
  if (n == 0) return;
  for (const FlightPoint& p : points) positions_.push_back(Finite(p.position));
  const bool loop = mode_ == FlightMode::Loop && n > 1;
  // A loop has one more leg, back to the first point: three points with 2 second legs give times
  // 0, 2, 4, 6, and an open path 0, 2, 4.
  const std::size_t legs = loop ? n : n - 1;
  times_.assign(1, 0);
  for (std::size_t i = 0; i < legs; ++i)
    times_.push_back(times_.back() + LegTime(points[i], positions_[i], positions_[Wrap(std::ptrdiff_t(i) + 1)]));

  // Time-weighted central differences; an open path rests at its ends.
  auto tangents = [&](const std::vector<engine::Vec3>& values) {
    std::vector<engine::Vec3> out(n, engine::Vec3(0, 0, 0));
    for (std::size_t i = 0; i < n; ++i) {
      if (!loop && (i == 0 || i + 1 == n)) continue;
      const std::size_t before = Wrap(std::ptrdiff_t(i) - 1);
      const std::size_t after = Wrap(std::ptrdiff_t(i) + 1);
      // The time of the leg before plus the leg after. Point 0 of a loop takes the closing leg as
      // the one before: with times 0, 2, 5, 10 its span is 5 + 2 = 7.
      const float span = (times_[i == 0 ? legs : i] - times_[i == 0 ? legs - 1 : i - 1]) + (times_[i + 1] - times_[i]);
      out[i] = (values[after] - values[before]) / span;
    }
    return out;
  };
  positionTangents_ = tangents(positions_);

  // A point without a look direction looks along the path there (at an end: towards its neighbour).
  for (std::size_t i = 0; i < n; ++i) {
    engine::Vec3 along = positionTangents_[i];
    // The tangent is zero at the ends of an open path, and in a two-point loop, where both
    // neighbours are the same point.
    if (Length(along) <= 1e-6f && n > 1)
      along = i + 1 < n ? positions_[i + 1] - positions_[i] : positions_[i] - positions_[i - 1];
    directions_.push_back(Unit(Finite(points[i].direction), Unit(along, engine::Vec3(0, 0, 1))));
  }
  directionTangents_ = tangents(directions_);
}

std::size_t FlightPath::Wrap(std::ptrdiff_t i) const {
  const auto n = std::ptrdiff_t(positions_.size());
  // The remainder keeps the sign of i, hence the added n: with 4 points, -1 gives 3. There must be
  // at least one point.
  return std::size_t(((i % n) + n) % n);
}

FlightPose FlightPath::Along(float t) const {
  // The leg begins at the last arrival not after t. At the very end of times 0, 2, 4 that would be
  // index 2, so it is held to leg 1 with s = 1.
  const auto next = std::upper_bound(times_.begin(), times_.end(), t);
  const std::size_t leg =
      std::min<std::size_t>(Legs() - 1, std::size_t(std::max<std::ptrdiff_t>(1, next - times_.begin()) - 1));
  const std::size_t a = leg;
  const std::size_t b = Wrap(std::ptrdiff_t(leg) + 1);
  const float d = times_[leg + 1] - times_[leg];
  const float s = std::clamp((t - times_[leg]) / d, 0.0f, 1.0f);
  FlightPose pose;
  pose.position = Hermite(positions_[a], positionTangents_[a], positions_[b], positionTangents_[b], d, s);
  // The curve between opposed directions can pass through zero, which has no unit vector; the
  // straight blend stands in, then the leg's first direction.
  const engine::Vec3 straight = directions_[a] + (directions_[b] - directions_[a]) * s;
  pose.direction = Unit(Hermite(directions_[a], directionTangents_[a], directions_[b], directionTangents_[b], d, s),
                        Unit(straight, directions_[a]));
  return pose;
}

FlightPose FlightPath::At(double seconds) const {
  if (positions_.empty()) return {};
  const double duration = Duration();
  if (positions_.size() == 1 || !(duration > 0)) return {positions_[0], directions_[0]};
  if (!std::isfinite(seconds)) seconds = 0;
  double t = 0;
  switch (mode_) {
    case FlightMode::Loop:
      // fmod keeps the sign, so with a duration of 10, -3 becomes 7.
      t = std::fmod(seconds, duration);
      if (t < 0) t += duration;
      break;
    case FlightMode::PingPong:
      t = std::fmod(seconds, 2 * duration);
      if (t < 0) t += 2 * duration;
      // The second half runs back: with a duration of 10, 13 seconds gives 7.
      if (t > duration) t = 2 * duration - t;
      break;
    case FlightMode::Once: t = std::clamp(seconds, 0.0, duration); break;
  }
  return Along(float(t));
}

}  // namespace game
