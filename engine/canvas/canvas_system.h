#pragma once
// The canvases of one engine instance: resolves every element to the screen, lists what to draw,
// and delivers pointer events to the elements' handlers.
//
// Pointer events are delivered at the start of each frame (before the fixed steps), from the
// input latched for that frame: touches by finger id, and the mouse (pointer id -1) once it has
// moved or been pressed at least once, so that a mouse that never existed hovers nothing.
#include <array>
#include <string>
#include <vector>

#include "engine/canvas/sprite.h"
#include "engine/core/handle.h"
#include "engine/core/module.h"
#include "engine/math/types.h"
#include "engine/text/rich_text.h"
#include "engine/text/text_types.h"

namespace engine {

class Canvas;
class Engine;
class Graphic;
class Text;
class Image;

// One drawn element, in drawing order.
struct CanvasDrawItem {
  enum class Kind : std::uint8_t { Text, Image };
  Kind kind = Kind::Image;
  ObjectRef object;
  std::string name;  // the element object's name
  Rect rect;  // screen pixels from the bottom-left, before rotation
  Vec2 pivot{0, 0};  // the screen point the element turns about
  float rotation = 0;  // degrees about the screen normal, counter-clockwise
  std::array<Vec2, 4> corners{};  // after rotation: bottom-left, top-left, top-right, bottom-right
  Color color{1, 1, 1, 1};
  // Text
  std::string text;
  RichText runs;
  std::string font;
  int fontSize = 0;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  bool truncate = true;
  float lineSpacing = 1;
  // Image
  Sprite sprite;
};

class CanvasSystem : public Module {
 public:
  static constexpr ModuleStage kStage = ModuleStage::Canvas;
  explicit CanvasSystem(Engine& engine);
  ~CanvasSystem() override;

  // Every active element of every canvas, as it is now.
  std::vector<CanvasDrawItem> DrawList();
  // The topmost raycast-target element under a screen point (bottom-left origin), of canvases
  // with a graphic ray caster; nullptr when there is none.
  GameObject* Raycast(Vec2 screenPoint);

  void OnFrameBegin() override;

  // Canvases add and remove themselves.
  void Add(Canvas& canvas);
  void Remove(Canvas& canvas);

 private:
  struct Element {
    GameObject* object;
    Component* component;
    const Graphic* graphic;
    const Canvas* canvas;
  };
  struct PointerState {
    int id = -1;
    bool active = false;
    bool seen = false;
    Vec2 position{0, 0};
    Vec2 pressPosition{0, 0};
    ObjectRef hovered;
    ObjectRef pressed;
    ObjectRef dragged;
  };
  // Syncs every canvas and element and lists the drawn ones in drawing order.
  void Collect(std::vector<Element>& out);
  void Walk(GameObject& object, const Canvas& canvas, std::vector<Element>& out);
  void Handle(PointerState& p, Vec2 position, bool pressed, bool held, bool released, bool leaves);
  PointerState& Pointer(int id);

  Engine& engine_;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<Element> scratch_;
  std::vector<PointerState> pointers_;
  Vec2 mouseAtStart_{0, 0};
  bool mouseSeen_ = false;
};

}  // namespace engine
