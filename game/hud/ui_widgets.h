#pragma once
// Four small input widgets that work through the canvas's pointer events on the element they
// are attached to: a joystick, a button, a drag area and an empty canvas marker. The HUD's own
// touch controls poll the touches instead (touch_controls.h); nothing in the game reads these,
// they serve scenes that want a widget of their own.
#include <string_view>

#include "engine/canvas/pointer_events.h"
#include "engine/core/component.h"
#include "engine/math/types.h"

namespace engine {
class RectTransform;
}

namespace game {

// A pad (`backgroundSprite`) with a knob (`handleSprite`) that follows the pointer within one pad
// width of the pad's centre.
class UIJoystick : public engine::Behaviour<UIJoystick>,
                   public engine::PointerDownHandler,
                   public engine::PointerUpHandler,
                   public engine::DragHandler {
 public:
  static constexpr std::string_view kTypeName = "UIJoystick";
  engine::Ref<engine::RectTransform> backgroundSprite;
  engine::Ref<engine::RectTransform> handleSprite;
  bool isPressing = false;
  engine::Vec2 inputVector{0, 0};
  engine::Vec2 joystickPosition{0, 0};

  float inputHorizontal() const { return inputVector.x; }
  float inputVertical() const { return inputVector.y; }

  void Start() override;
  void OnPointerDown(const engine::PointerEventData& e) override;
  void OnPointerUp(const engine::PointerEventData& e) override;
  void OnDrag(const engine::PointerEventData& e) override;
  void Reflect(engine::Reflector& r) override;
  std::string_view TypeName() const override { return kTypeName; }
};

class UIButton : public engine::Behaviour<UIButton>,
                 public engine::PointerDownHandler,
                 public engine::PointerUpHandler {
 public:
  static constexpr std::string_view kTypeName = "UIButton";
  bool isPressing = false;

  void OnPointerDown(const engine::PointerEventData& /*e*/) override { isPressing = true; }
  void OnPointerUp(const engine::PointerEventData& /*e*/) override { isPressing = false; }
  std::string_view TypeName() const override { return kTypeName; }
};

// While a pointer is over the element, `TouchDist` is that pointer's movement since the previous
// frame. A finger is followed by its id (ids are not places in the touch list); the mouse by the
// pointer position; a finger no longer down moves nothing.
class UIDrag : public engine::Behaviour<UIDrag>, public engine::PointerEnterHandler, public engine::PointerExitHandler {
 public:
  static constexpr std::string_view kTypeName = "UIDrag";
  engine::Vec2 TouchDist{0, 0};
  engine::Vec2 PointerOld{0, 0};
  int PointerId = 0;
  bool isPressing = false;

  void OnPointerEnter(const engine::PointerEventData& e) override;
  void OnPointerExit(const engine::PointerEventData& /*e*/) override { isPressing = false; }
  void Update() override;
  std::string_view TypeName() const override { return kTypeName; }
};

// Marks a canvas for scenes; it does nothing.
class UICanvas : public engine::Behaviour<UICanvas> {
 public:
  static constexpr std::string_view kTypeName = "UICanvas";
  std::string_view TypeName() const override { return kTypeName; }
};

}  // namespace game
