#pragma once
// A screen-space overlay canvas: its object's rectangle is the whole screen, and the elements
// under it (scene objects with rect transforms and graphics) draw over everything else, in
// sibling order, children over their parents.
#include "engine/core/component.h"
#include "engine/math/types.h"

namespace engine {

class ComponentTypes;

enum class RenderMode : std::uint8_t { ScreenSpaceOverlay };

class Canvas : public Behaviour<Canvas> {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  // Element rectangles are snapped to whole pixels.
  bool pixelPerfect = false;
  // Canvases with a higher order draw over those with a lower one.
  int sortingOrder = 0;

  // The canvas's rectangle in screen pixels from the bottom-left: the whole screen.
  Rect PixelRect() const;
  // Sizes and places the canvas object over the screen (the canvas does it every frame).
  void Fit() const;

  void Awake() override;
  void OnDestroy() override;
  void Reflect(Reflector& r) override;
  static constexpr std::string_view kTypeName = "Canvas";
  std::string_view TypeName() const override { return kTypeName; }
};

// Lets the pointer reach the elements of the canvas on the same object.
class GraphicRaycaster : public Behaviour<GraphicRaycaster> {
 public:
  static constexpr std::string_view kTypeName = "GraphicRaycaster";
  std::string_view TypeName() const override { return kTypeName; }
};

// Registers Canvas, GraphicRaycaster, RectTransform, Text and Image for object templates.
void RegisterCanvasComponents(ComponentTypes& types);

}  // namespace engine
