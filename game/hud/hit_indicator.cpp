/*
 * Hit sets values to 1 and Fade shrinks them by one shared factor per frame.
 */
#include "game/hud/hit_indicator.h"

#include <algorithm>

namespace game {

void HitIndicator::Hit(int direction) {
  switch (direction) {
    case 1: hitTopFade = 1; break;
    case 2: hitBottomFade = 1; break;
    case 3: hitLeftFade = 1; break;
    case 4: hitRightFade = 1; break;
    default: hitTopFade = hitBottomFade = hitLeftFade = hitRightFade = 1; break;
  }
  redScreenFade = 1;
}

bool HitIndicator::Fade(float frameSeconds) {
  // Every hit sets the red value to 1 and all five shrink alike, so no mark outlasts it.
  if (redScreenFade <= 0.01f) {
    Clear();
    return false;
  }
  // At 0.02 s a value keeps 0.9; from 0.2 s the clamp gives 0, never a negative.
  const float keep = 1 - std::clamp(frameSeconds * 5, 0.0f, 1.0f);
  for (float* v : {&redScreenFade, &hitTopFade, &hitBottomFade, &hitLeftFade, &hitRightFade}) *v *= keep;
  return true;
}

void HitIndicator::Clear() {
  redScreenFade = hitTopFade = hitBottomFade = hitLeftFade = hitRightFade = 0;
  doingHitDetector = false;
}

}  // namespace game
