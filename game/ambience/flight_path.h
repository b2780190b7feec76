#pragma once
// The path a flying camera follows: a curve through set points, each with a position and a look
// direction, timed leg by leg. Between points the curve is a cubic Hermite segment whose tangent
// at a point is the time-weighted difference of its neighbours, so position, direction and their
// rates of change are continuous where legs meet: the camera never jerks at a point. An open path
// (once, or back and forth) comes to rest at its ends.
#include <vector>

#include "engine/math/types.h"

namespace engine {
class Reflector;
}

namespace game {

enum class FlightMode { Loop = 0, PingPong = 1, Once = 2 };

struct FlightPoint {
  engine::Vec3 position{0, 0, 0};
  // Where the camera looks at this point; zero looks along the path.
  engine::Vec3 direction{0, 0, 0};
  // The leg from this point to the next takes `time` seconds; when `time` is not positive, the
  // leg's length at `speed` units a second; with neither, kDefaultLegTime.
  float time = 0;
  float speed = 0;

  void Reflect(engine::Reflector& r);
};

struct FlightPose {
  engine::Vec3 position{0, 0, 0};
  engine::Vec3 direction{0, 0, 1};  // unit length
};

class FlightPath {
 public:
  static constexpr float kDefaultLegTime = 5;

  // Non-finite values in the points are read as zero; a path needs one point to stand on.
  FlightPath(const std::vector<FlightPoint>& points, FlightMode mode);

  bool Empty() const { return positions_.empty(); }
  FlightMode Mode() const { return mode_; }
  // Seconds from the first point to the last (a loop: back to the first).
  float Duration() const { return times_.empty() ? 0 : times_.back(); }
  // When the camera is at point `index` on its first pass.
  float TimeAt(std::size_t index) const { return times_[index]; }
  // The pose `seconds` after the start: a loop repeats, back and forth mirrors, once holds the end.
  FlightPose At(double seconds) const;

 private:
  // The pose at `t` seconds into one forward pass (0 .. Duration()).
  FlightPose Along(float t) const;
  std::size_t Legs() const { return times_.size() - 1; }
  std::size_t Wrap(std::ptrdiff_t i) const;

  FlightMode mode_;
  std::vector<engine::Vec3> positions_;
  std::vector<engine::Vec3> directions_;
  std::vector<engine::Vec3> positionTangents_;  // per second
  std::vector<engine::Vec3> directionTangents_;
  std::vector<float> times_;  // arrival at each point of a pass; a loop's last is the return
};

}  // namespace game
