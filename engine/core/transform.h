#pragma once
// Position, rotation and scale of a scene object relative to its parent.
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/math/types.h"

namespace engine {

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& Object() const { return *owner_; }

  // --- hierarchy ---
  Transform* Parent() const;
  // Keeps the world pose when `keepWorld`; otherwise the local values stay as they are.
  // Refused (with an error line) when `parent` is this transform, one of its descendants, or
  // belongs to another engine instance.
  void SetParent(Transform* parent, bool keepWorld = true);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* Child(int index) const;
  const std::vector<SlotId>& ChildIds() const { return children_; }
  // Direct child by name, or a path "a/b/c" of nested names.
  Transform* Find(std::string_view nameOrPath) const;
  // Any descendant with that name, depth first.
  Transform* FindDeep(std::string_view name) const;
  Transform* Root();
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  [[nodiscard]] bool IsChildOf(const Transform& ancestor) const;

  // --- local pose ---
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Touch();
  }
  Quat LocalRotation() const { return localRotation_; }
  // Normalised on the way in; inline because animation sets hundreds of bones a frame.
  void SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    Touch();
  }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    Touch();
  }
  Vec3 LocalEulerAngles() const;
  void SetLocalEulerAngles(Vec3 degrees);

  // --- world pose ---
  Vec3 Position() const;
  void SetPosition(Vec3 p);
  Quat Rotation() const;
  void SetRotation(Quat q);
  Vec3 EulerAngles() const;
  void SetEulerAngles(Vec3 degrees);
  Vec3 LossyScale() const;
  void SetPositionAndRotation(Vec3 p, Quat q);

  Vec3 Forward() const;
  Vec3 Right() const;
  Vec3 Up() const;

  void Translate(Vec3 delta, bool worldSpace = false);
  // Rotates by Euler degrees about local axes (or world axes).
  void Rotate(Vec3 eulerDegrees, bool worldSpace = false);
  void LookAt(Vec3 worldTarget, Vec3 up = Vec3(0, 1, 0));

  Vec3 TransformPoint(Vec3 local) const;
  // TransformPoint(local), Rotation() and LossyScale() at once, from one walk up the hierarchy
  // and with the same arithmetic, so the values are exactly theirs.
  struct WorldPose {
    Vec3 point;
    Quat rotation;
    Vec3 lossyScale;
  };
  WorldPose PoseOf(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const;
  Vec3 InverseTransformDirection(Vec3 world) const;

  // Bumped by every change of this transform or an ancestor's; caches compare it.
  unsigned Version() const;

 private:
  friend class Engine;
  friend class GameObject;
  void Touch();
  // Leaves the parent's child list (or the root list) without changing the local pose.
  void Detach();
  void Attach(Transform* parent);

  GameObject* owner_;
  SlotId parent_;
  std::vector<SlotId> children_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  unsigned localVersion_ = 0;
  unsigned touchRound_ = 0;  // the engine's take this transform was last listed in
};

}  // namespace engine
