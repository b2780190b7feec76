/*
 * Eases the crosshair gap and averages the frame rate, handing a rate back only on the frame that
 * ends an interval.
 */
#include "game/hud/hud_state.h"

#include <algorithm>

namespace game {

std::optional<float> FrameRateMeter::Frame(float deltaTime, float timeScale) {
  timeleft -= deltaTime;
  if (deltaTime > 0) accum += timeScale / deltaTime;
  ++frames;
  if (timeleft > 0) return std::nullopt;
  const float rate = frames > 0 ? accum / static_cast<float>(frames) : 0;
  timeleft = updateInterval;
  accum = 0;
  frames = 0;
  return rate;
}

std::optional<float> HudState::Frame(float deltaTime, float timeScale) {
  // The clamp prevents overshoot: a 0.1 s frame gives 1.05, cut to 1, which lands exactly on 5.
  crosshairGap += (kRestingCrosshairGap - crosshairGap) * std::clamp(deltaTime * kCrosshairEasePerSecond, 0.0f, 1.0f);
  return frameRate.Frame(deltaTime, timeScale);
}

}  // namespace game
