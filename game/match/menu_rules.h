#pragma once
// Small rules of the connect menu's start-up, kept apart so they can be checked on their own.
#include <optional>

namespace game {

struct Resolution {
  int width = 0;
  int height = 0;
  constexpr bool operator==(const Resolution&) const = default;
};

// The resolution the menu sets: the longer side becomes 1080 pixels, the aspect ratio is kept
// and the computed side is truncated.
Resolution MenuResolution(int screenWidth, int screenHeight);

// A stored list index, or `fallback` when nothing is stored or the index is outside [0, count).
int StoredIndexOr(std::optional<int> stored, int count, int fallback);

}  // namespace game
