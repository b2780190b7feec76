/*
 * Pure calculations for the menu's start-up, with a fallback for unusable input.
 */
#include "game/match/menu_rules.h"

namespace game {

Resolution MenuResolution(int screenWidth, int screenHeight) {
  constexpr int kLongSide = 1080;
  const float w = static_cast<float>(screenWidth);
  const float h = static_cast<float>(screenHeight);
  // Catches zero sizes before the divisions below.
  if (screenWidth == screenHeight || screenWidth <= 0 || screenHeight <= 0) return {kLongSide, kLongSide};
  // For 1920 x 1080 this is 0.5625 * 1080 = 607.5, cut to 607.
  if (screenWidth > screenHeight) return {kLongSide, static_cast<int>(h / w * kLongSide)};
  return {static_cast<int>(w / h * kLongSide), kLongSide};
}

int StoredIndexOr(std::optional<int> stored, int count, int fallback) {
  if (!stored || *stored < 0 || *stored >= count) return fallback;
  return *stored;
}

}  // namespace game
