#pragma once
// An image element: a sprite stretched over the element's rectangle, tinted by its colour; with
// no sprite, a plain rectangle of the colour.
#include "engine/canvas/graphic.h"
#include "engine/canvas/sprite.h"
#include "engine/core/component.h"

namespace engine {

class Image : public Behaviour<Image>, public Graphic {
 public:
  Sprite sprite;

  void Awake() override;
  void Reflect(Reflector& r) override;
  static constexpr std::string_view kTypeName = "Image";
  std::string_view TypeName() const override { return kTypeName; }
};

}  // namespace engine
