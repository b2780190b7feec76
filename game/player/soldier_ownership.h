#pragma once
// Decides, when a soldier starts, whether this copy is the local player's: the local soldier is
// tagged "Player" (ladders look for it), keeps its controls and has its first-person rig (which
// the template leaves inactive, so no copy ever shows its view camera) switched on; a copy that
// another peer owns gets its movement controller and its yaw look switched off, since its
// movement comes from its owner.
#include <string_view>

#include "engine/core/component.h"

namespace engine {
class Engine;
}

namespace game {

class FPSController;

// The tag only the local player's soldier bears.
inline constexpr std::string_view kLocalSoldierTag = "Player";

// The local player's soldier on this peer (its movement controller), or none.
FPSController* FindLocalSoldier(const engine::Engine& engine);

class SoldierOwnership : public engine::Behaviour<SoldierOwnership> {
 public:
  static constexpr std::string_view kTypeName = "SoldierOwnership";
  std::string_view TypeName() const override { return kTypeName; }

  engine::ObjectRef firstPersonView;
  // Set at start: this copy is the local player's soldier.
  bool isLocal = false;

  void Start() override;
  void Reflect(engine::Reflector& r) override;
};

}  // namespace game
