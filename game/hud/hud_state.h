#pragma once
// What the HUD shows of the local player's moment-to-moment state, kept by the round controller:
// the crosshair gap, the damage marks and the frame-rate meter. Plain values, advanced one frame
// at a time.
#include <optional>

#include "game/hud/hit_indicator.h"

namespace game {

// Frames counted over an interval; the rate is the mean of the frames' time scale / duration.
struct FrameRateMeter {
  float updateInterval = 1;  // seconds per measurement (a template field)
  float accum = 0;
  int frames = 0;
  float timeleft = 0;

  void Start() { timeleft = updateInterval; }
  // One frame; the measured rate once an interval is complete (the count then starts again).
  std::optional<float> Frame(float deltaTime, float timeScale);
};

struct HudState {
  static constexpr float kRestingCrosshairGap = 5;
  static constexpr float kShotCrosshairGap = 15.5f;
  static constexpr float kCrosshairEasePerSecond = 10.5f;

  float crosshairGap = 0;  // HUD pixels
  HitIndicator hitIndicator;
  FrameRateMeter frameRate;

  // A shot opens the crosshair; it eases back to rest over the next frames.
  void WidenCrosshair() { crosshairGap = kShotCrosshairGap; }
  // One frame of the crosshair and the meter; the measured rate when one is complete.
  std::optional<float> Frame(float deltaTime, float timeScale);
};

}  // namespace game
