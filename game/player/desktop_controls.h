#pragma once
// A keyboard and mouse as a player's controls, beside the touch controls: the movement keys
// make the stick, the mouse's motion the look while the pointer is locked (in a map), and the
// bound keys raise the requests (fire and use held, aim, reload and jump one-shot, a weapon key
// selecting its slot). Bindings are the game settings' `playerKeys`. It writes only the shared
// input record; nothing reads a device but this and the touch controls. It asks for the pointer
// to be locked while the local soldier lives and no window holds the input, and set free
// otherwise (Tab or Escape opens the scoreboard, which frees it).
#include <string_view>

#include "engine/core/component.h"

namespace game {

class FPSController;

class DesktopControls : public engine::Behaviour<DesktopControls> {
 public:
  static constexpr std::string_view kTypeName = "DesktopControls";
  std::string_view TypeName() const override { return kTypeName; }

  // Look degrees (before sensitivity) per pixel of mouse motion.
  float lookPerPixel = 0.15f;

  void Update() override;
  void OnDisable() override;
  void Reflect(engine::Reflector& r) override;

 private:
  bool SoldierAlive();

  engine::Ref<FPSController> soldier_;
  double nextSearch_ = 0;  // when to look for the local soldier again while there is none
  bool wantLocked_ = false;
};

}  // namespace game
