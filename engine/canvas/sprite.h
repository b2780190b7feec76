#pragma once
// A sprite: a named image and the rectangle of its pixels inside its texture.
#include <string>

#include "engine/math/types.h"

namespace engine {

struct Sprite {
  std::string name;  // empty: no sprite
  Rect rect;  // pixels inside the texture
  explicit operator bool() const { return !name.empty(); }
  bool operator==(const Sprite&) const = default;
};

}  // namespace engine
