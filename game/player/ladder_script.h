#pragma once
// Makes a map's ladder climbable: its box becomes a trigger that attaches the local soldier (the
// object tagged "Player") to the ladder on entry and detaches it on exit. The ladder's up axis is
// the climbing axis; its local z axis points from the climbing side into the ladder.
#include <string_view>

#include "engine/core/component.h"

namespace game {

class FPSController;

class LadderScript : public engine::Behaviour<LadderScript> {
 public:
  static constexpr std::string_view kTypeName = "LadderScript";
  std::string_view TypeName() const override { return kTypeName; }

  // The controller of the first soldier that touched this ladder, looked up again once it is gone.
  engine::Ref<FPSController> fc;

  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  FPSController* ControllerOf(engine::Collider& other);
};

}  // namespace game
