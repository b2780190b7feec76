/*
 * Works out an element's size and placement from its parent's rectangle. Sizes are computed afresh
 * on each call, asking up the chain of parents, while the anchored position is cached with the
 * inputs it came from. Sync compares those inputs with the present ones to tell a moved element
 * from a changed parent, so the getter and the setter both go through it.
 */
#include "engine/canvas/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"

namespace engine {

Rect RectTransform::ParentRect() const {
  const Transform* parent = GetTransform().Parent();
  if (parent == nullptr) return {};
  const RectTransform* p = parent->Object().GetComponent<RectTransform>();
  return p != nullptr ? p->LocalRect() : Rect{};
}

Vec2 RectTransform::Size() const {
  const Rect parent = ParentRect();
  // With x anchors 0 and 1, a parent 800 wide and a sizeDelta.x of -20, the width is 800 - 20 =
  // 780. Equal anchors leave just sizeDelta.
  return sizeDelta + (anchorMax - anchorMin) * Vec2(parent.width, parent.height);
}

Rect RectTransform::LocalRect() const {
  const Vec2 size = Size();
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::AnchorReference(const Rect& parent) const {
  const Vec2 anchor = anchorMin + (anchorMax - anchorMin) * pivot;
  return Vec2(parent.x, parent.y) + anchor * Vec2(parent.width, parent.height);
}

void RectTransform::Sync() const {
  Transform& t = GetTransform();
  const Rect parent = ParentRect();
  Vec3 local = t.LocalPosition();
  const bool moved = !synced_ || local != syncedLocal_ || anchorMin != syncedAnchorMin_ ||
                     anchorMax != syncedAnchorMax_ || pivot != syncedPivot_;
  // A move wins over a parent change: when both happened since the last call, the element stays
  // where it is and its anchored position is recomputed.
  if (moved) {
    anchored_ = Vec2(local) - AnchorReference(parent);
  } else if (parent != syncedParent_) {
    const Vec2 p = AnchorReference(parent) + anchored_;
    local = Vec3(p.x, p.y, local.z);
    t.SetLocalPosition(local);
  }
  synced_ = true;
  syncedLocal_ = local;
  syncedParent_ = parent;
  syncedAnchorMin_ = anchorMin;
  syncedAnchorMax_ = anchorMax;
  syncedPivot_ = pivot;
}

Vec2 RectTransform::AnchoredPosition() const {
  Sync();
  return anchored_;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
  Sync();
  Transform& t = GetTransform();
  const Vec2 p = AnchorReference(ParentRect()) + position;
  t.SetLocalPosition(Vec3(p.x, p.y, t.LocalPosition().z));
  // Records the new position at once; otherwise a parent resize before the next Sync would be
  // taken for a move, and the position set here would be lost.
  Sync();
}

void RectTransform::Reflect(Reflector& r) {
  r.Field("anchorMin", anchorMin);
  r.Field("anchorMax", anchorMax);
  r.Field("pivot", pivot);
  r.Field("sizeDelta", sizeDelta);
}

RectTransform& EnsureRectTransform(GameObject& object) {
  if (RectTransform* rt = object.GetComponent<RectTransform>()) return *rt;
  return *object.AddComponent<RectTransform>();
}

}  // namespace engine
