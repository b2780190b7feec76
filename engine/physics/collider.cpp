/*
 * Turns a collider's own dimensions and its object's transform into a world-space shape, and keeps
 * the physics world told of changes. Enabling registers the collider with the world and disabling
 * takes it out. The setters that alter a shape store a non-negative or clamped value and then call
 * ShapeChanged. Each ComputeWorldShape starts from the current pose, so moving the object needs no
 * call here.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/world.h"

namespace engine {

namespace {
float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }
}  // namespace

physics::World& Collider::World() const {
  // A copied collider starts with a null pointer again and so looks up its own world on first use.
  if (world_ == nullptr) world_ = &GetEngine().Get<Physics>().GetWorld();
  return *world_;
}

void Collider::SetCenter(Vec3 center) {
  center_ = center;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  ++shapeVersion_;
  // Without a slot there is no registration to refresh, so a disabled collider just counts its
  // version up.
  if (slot_ >= 0) World().MarkShapesChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
  // While registered, the slot's body is the answer even when it is null, which means static; the
  // parent search serves unregistered colliders.
  if (const physics::ColliderSlot* s = World().SlotOf(*this)) return s->body;
  return GetComponentInParent<Rigidbody>();
}

void Collider::OnEnable() { World().Add(*this); }
void Collider::OnDisable() { World().Remove(*this); }

void Collider::Reflect(Reflector& r) {
  r.Field("isTrigger", isTrigger_);
  r.Field("center", center_);
}

void BoxCollider::SetSize(Vec3 size) {
  size_ = glm::abs(size);
  ShapeChanged();
}

void BoxCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Field("size", size_);
}

physics::Shape BoxCollider::ComputeWorldShape() const {
  const Transform::WorldPose pose = GetTransform().PoseOf(Center());
  Vec3 scale = glm::abs(pose.lossyScale);
  // Reflect hands out size_ itself, so a negative value can arrive without passing SetSize; hence
  // the second abs. Size 2 under scale -3 gives a half extent of 3.
  return physics::Shape::MakeBox(pose.point, pose.rotation, glm::abs(size_) * scale * 0.5f);
}

void SphereCollider::SetRadius(float radius) {
  radius_ = std::fabs(radius);
  ShapeChanged();
}

void SphereCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Field("radius", radius_);
}

physics::Shape SphereCollider::ComputeWorldShape() const {
  const Transform::WorldPose pose = GetTransform().PoseOf(Center());
  Vec3 s = pose.lossyScale;
  // A sphere cannot stretch unevenly, so the largest axis scale wins: radius 0.5 under scale (1,
  // -2, 0.5) becomes 1.
  float scale = std::max(MaxAbs(s.x, s.y), std::fabs(s.z));
  return physics::Shape::MakeSphere(pose.point, std::fabs(radius_) * scale);
}

void CapsuleCollider::SetRadius(float radius) {
  radius_ = std::fabs(radius);
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = std::fabs(height);
  ShapeChanged();
}

void CapsuleCollider::SetDirectionAxis(int axis) {
  direction_ = std::clamp(axis, 0, 2);
  ShapeChanged();
}

void CapsuleCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Field("radius", radius_);
  r.Field("height", height_);
  r.Field("direction", direction_);
}

physics::Shape CapsuleCollider::ComputeWorldShape() const {
  const Transform::WorldPose pose = GetTransform().PoseOf(Center());
  const int axis = std::clamp(direction_, 0, 2);
  Vec3 s = glm::abs(pose.lossyScale);
  // The two axes across the capsule set its radius; for axis 1 the indices are 2 and 0.
  float radius = std::fabs(radius_) * MaxAbs(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  float height = std::fabs(height_) * s[axis];
  // Half the segment between the cap centres: height 2 and radius 0.5 leave 0.5. A height below
  // twice the radius gives 0, so both ends coincide and the capsule acts as a sphere.
  float half = std::max(0.0f, height * 0.5f - radius);
  Vec3 local(0);
  local[axis] = 1;
  Vec3 dir = pose.rotation * local;
  Vec3 c = pose.point;
  return physics::Shape::MakeCapsule(c - dir * half, c + dir * half, radius);
}

}  // namespace engine
