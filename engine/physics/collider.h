#pragma once
// Collision shapes on scene objects. Every collider is an `engine::Collider`; its world shape
// follows its object's transform (position, rotation, scale). A collider is solid or a trigger
// volume; it belongs to the rigid body on its object or on an ancestor, or else it is static.
#include <memory>

#include "engine/core/component.h"
#include "engine/math/types.h"
#include "engine/physics/geometry/shapes.h"

namespace engine {

class Rigidbody;
namespace physics {
class World;
}

class Collider : public Component {
 public:
  bool IsTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger) { isTrigger_ = trigger; }
  // Offset of the shape's centre in the object's local space.
  Vec3 Center() const { return center_; }
  void SetCenter(Vec3 center);
  Rigidbody* AttachedRigidbody() const;

  // The shape in world space, from the transform as it is now.
  physics::Shape WorldShape() const { return ComputeWorldShape(); }
  physics::Aabb Bounds() const { return ComputeWorldShape().Bounds(); }

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 protected:
  Collider() = default;
  // A copy keeps the shape and trigger setting, not the registration.
  Collider(const Collider& other) : Component(other), isTrigger_(other.isTrigger_), center_(other.center_) {}
  virtual physics::Shape ComputeWorldShape() const = 0;
  // Shape fields changed: the cached world shape is recomputed.
  void ShapeChanged();
  // The physics world of this collider's engine, found once (the Physics module outlives every
  // object of its engine).
  physics::World& World() const;

 private:
  friend class physics::World;
  bool isTrigger_ = false;
  Vec3 center_{0, 0, 0};
  int slot_ = -1;  // in the physics world, while enabled
  unsigned shapeVersion_ = 1;
  mutable physics::World* world_ = nullptr;
};

// Supplies the copy used when an object is copied, like Behaviour<Self> does for plain
// components.
template <class Self>
class ColliderOf : public Collider {
 public:
  ColliderOf() = default;

 protected:
  ColliderOf(const ColliderOf&) = default;

 private:
  std::unique_ptr<Component> CloneComponent() const override {
    return std::make_unique<Self>(static_cast<const Self&>(*this));
  }
};

class BoxCollider final : public ColliderOf<BoxCollider> {
 public:
  Vec3 Size() const { return size_; }
  void SetSize(Vec3 size);
  void Reflect(Reflector& r) override;
  static constexpr std::string_view kTypeName = "BoxCollider";
  std::string_view TypeName() const override { return kTypeName; }

 private:
  physics::Shape ComputeWorldShape() const override;
  Vec3 size_{1, 1, 1};
};

class SphereCollider final : public ColliderOf<SphereCollider> {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  void Reflect(Reflector& r) override;
  static constexpr std::string_view kTypeName = "SphereCollider";
  std::string_view TypeName() const override { return kTypeName; }

 private:
  physics::Shape ComputeWorldShape() const override;
  float radius_ = 0.5f;
};

class CapsuleCollider final : public ColliderOf<CapsuleCollider> {
 public:
  enum Direction { kX = 0, kY = 1, kZ = 2 };
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  // Total length along the direction axis, end caps included.
  float Height() const { return height_; }
  void SetHeight(float height);
  int DirectionAxis() const { return direction_; }
  void SetDirectionAxis(int axis);
  void Reflect(Reflector& r) override;
  static constexpr std::string_view kTypeName = "CapsuleCollider";
  std::string_view TypeName() const override { return kTypeName; }

 private:
  physics::Shape ComputeWorldShape() const override;
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = kY;
};

}  // namespace engine
