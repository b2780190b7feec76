#pragma once
// Flies its object (a camera's, as a rule) through set points of its scene, looking where each
// point says: the menu's camera over a map behind the windows. The set points are fields, so
// the scene's file places them; the path is rebuilt when they change (RebuildPath).
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "game/ambience/flight_path.h"

namespace game {

class FlyingCamera : public engine::Behaviour<FlyingCamera> {
 public:
  static constexpr std::string_view kTypeName = "FlyingCamera";
  std::string_view TypeName() const override { return kTypeName; }

  std::vector<FlightPoint> points;
  FlightMode mode = FlightMode::Loop;
  float playbackSpeed = 1;  // path seconds per game second
  float startTime = 0;  // where on the path the flight begins, seconds

  // Seconds travelled along the path so far (before wrapping).
  double Travelled() const { return travelled_; }
  const FlightPath* Path() const { return path_ ? &*path_ : nullptr; }
  void RebuildPath();

  void Awake() override;
  void LateUpdate() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void Apply();

  std::optional<FlightPath> path_;
  double travelled_ = 0;
};

}  // namespace game
