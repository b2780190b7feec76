#include "game/hud/ui_widgets.h"

#include <cmath>

#include "engine/canvas/rect_transform.h"
#include "engine/core/engine.h"
#include "engine/core/reflect.h"

namespace game {

// The pad's screen position: its world position scaled by its world scale (the overlay canvas
// is at scale 1, so this is where it is drawn).
void UIJoystick::Start() {
  if (engine::RectTransform* pad = backgroundSprite.Get()) {
    const engine::Transform& t = pad->GetTransform();
    const engine::Vec3 p = t.Position() * t.LossyScale().x;
    joystickPosition = {p.x, p.y};
  }
}

void UIJoystick::OnPointerDown(const engine::PointerEventData& /*e*/) {}

void UIJoystick::OnPointerUp(const engine::PointerEventData& /*e*/) {
  isPressing = false;
  inputVector = {0, 0};
  if (engine::RectTransform* handle = handleSprite.Get()) handle->SetAnchoredPosition({0, 0});
}

void UIJoystick::OnDrag(const engine::PointerEventData& e) {
  isPressing = true;
  const engine::Vec2 d = e.position - joystickPosition;
  const engine::RectTransform* pad = backgroundSprite.Get();
  const float s = pad != nullptr ? pad->Size().x : 0;
  const float length = std::hypot(d.x, d.y);
  // A pad without width cannot scale the pointer's distance: it reports no deflection.
  if (!(s > 0) || !std::isfinite(s)) {
    inputVector = {0, 0};
  } else {
    inputVector = length <= s ? d / s : d / length;
  }
  if (engine::RectTransform* handle = handleSprite.Get()) handle->SetAnchoredPosition(inputVector * s);
}

void UIJoystick::Reflect(engine::Reflector& r) {
  r.Field("backgroundSprite", backgroundSprite);
  r.Field("handleSprite", handleSprite);
}

void UIDrag::OnPointerEnter(const engine::PointerEventData& e) {
  isPressing = true;
  PointerId = e.pointerId;
  PointerOld = e.position;
}

void UIDrag::Update() {
  TouchDist = {0, 0};
  if (!isPressing) return;
  engine::Input& input = GetEngine().GetInput();
  const engine::Vec2* now = nullptr;
  const engine::Vec2 mouse = input.PointerPosition();
  if (PointerId < 0) now = &mouse;
  for (const engine::Touch& t : input.Touches())
    if (PointerId >= 0 && t.fingerId == PointerId) now = &t.position;
  if (now == nullptr) return;  // the finger is gone: no movement to report
  TouchDist = *now - PointerOld;
  PointerOld = *now;
}

}  // namespace game
