#pragma once
// Pointer events on canvas elements. A component receives them by deriving from the handler of
// each kind it wants. An event goes to the topmost element under the pointer whose graphic is a
// raycast target, or, when that element's object has no handler of the kind, to the nearest
// ancestor that has one. Up and drag events go to the object that took the pointer down, wherever
// the pointer is by then.
#include "engine/math/types.h"

namespace engine {

struct PointerEventData {
  int pointerId = -1;  // the finger, or -1 for the mouse
  Vec2 position{0, 0};  // screen pixels from the bottom-left
  Vec2 delta{0, 0};  // since the last event of this pointer
  Vec2 pressPosition{0, 0};
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};

class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(const PointerEventData& e) = 0;
};

class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& e) = 0;
};

class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& e) = 0;
};

}  // namespace engine
