#pragma once
// The HUD's per-frame refresh: copies one frame's readout into the elements the HUD built, and
// keeps the little the refresh remembers (whether the damage overlay showed last frame, and the
// scope sprite in use). A text or colour is written only when it changes.
#include <string>

#include "engine/canvas/sprite.h"
#include "game/hud/hud_lines.h"

namespace game {

struct HudElements;
struct HudReadout;

class HudRefresh {
 public:
  static constexpr float kCrosshairInner = 7;  // the bars' inner ends sit 7 + the gap from the centre
  static constexpr float kRedScreenDivisor = 7;

  // `screenHeight` sizes the scope (SH); the canvas gives W and H.
  void Refresh(const HudReadout& in, HudElements& h, float canvasWidth, float canvasHeight, int screenHeight);

  bool previousHitDetector = false;
  engine::Sprite scopeTextureTmp;
  float scopeTextureRatio = 0;

 private:
  void SoldierStatus(const HudReadout& in, HudElements& h, float w, float hh, int sh);
  void DamageOverlay(const HudReadout& in, HudElements& h, float w, float hh);
  void Prompts(const HudReadout& in, HudElements& h);
  void Feed(const HudReadout& in, HudElements& h, float w, float hh);
  void Chat(const HudReadout& in, HudElements& h);

  std::string scratch_;
  ShadowedLine line_;
};

}  // namespace game
