#pragma once
// The damage direction marks and the red flash on the victim's screen: each value is 1 when
// fully shown and fades towards 0.
namespace game {

struct HitIndicator {
  float redScreenFade = 0;
  float hitTopFade = 0;
  float hitBottomFade = 0;
  float hitLeftFade = 0;
  float hitRightFade = 0;
  bool doingHitDetector = false;

  // A hit from `direction` (1 front, 2 back, 3 left, 4 right, anything else all around).
  void Hit(int direction);
  // One frame of the fade; false once it is over (all values are then 0).
  bool Fade(float frameSeconds);
  void Clear();
};

}  // namespace game
