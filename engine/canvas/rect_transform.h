#pragma once
// The placement of a canvas element inside its parent's rectangle.
//
// The element's pivot sits at its transform's position; its size is `sizeDelta` plus the part
// of the parent's size between the two anchors. The anchored position is where the pivot is
// relative to the anchors' reference point, lerp(anchorMin, anchorMax, pivot) of the parent's
// rectangle. When the parent's rectangle changes (the screen is resized, say), the element keeps
// its anchored position and size delta, so it follows its anchors; when the element is moved,
// re-parented or re-anchored, its anchored position follows from where it now is.
#include "engine/core/component.h"
#include "engine/math/types.h"

namespace engine {

class RectTransform : public Behaviour<RectTransform> {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};

  Vec2 AnchoredPosition() const;
  void SetAnchoredPosition(Vec2 position);
  // In the element's own units (before its scale).
  Vec2 Size() const;
  // The element's rectangle in its own units, from its pivot: (−pivot × size, size).
  Rect LocalRect() const;
  // The parent's rectangle in the parent's units; a parent without a rectangle is a point.
  Rect ParentRect() const;
  // Applies a change of the parent's rectangle (see above); the canvas calls it every frame,
  // parents before children.
  void Sync() const;

  void Reflect(Reflector& r) override;
  static constexpr std::string_view kTypeName = "RectTransform";
  std::string_view TypeName() const override { return kTypeName; }

 private:
  Vec2 AnchorReference(const Rect& parent) const;

  // What the anchored position was worked out from.
  mutable bool synced_ = false;
  mutable Vec2 anchored_{0, 0};
  mutable Vec3 syncedLocal_{0, 0, 0};
  mutable Rect syncedParent_;
  mutable Vec2 syncedAnchorMin_, syncedAnchorMax_, syncedPivot_;
};

// The element's rectangle, added when the object has none yet.
RectTransform& EnsureRectTransform(GameObject& object);

}  // namespace engine
