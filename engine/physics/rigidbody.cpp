/*
 * Turns forces, torques and impulses into the motion state of a body. Continuous requests gather
 * in the accumulators for the step, while impulses and velocity changes alter the velocities at
 * once. Turning impulses and forces at a point need the centre of mass or the inertia, which are
 * measured from the current collider shapes on each call and never cached. Motion changes that are
 * accepted also wake the body.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/physics/collider.h"
#include "engine/physics/world.h"

namespace engine {

namespace {
physics::World& WorldOf(const Component& c) { return c.GetEngine().Get<Physics>().GetWorld(); }
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

void Rigidbody::SetMass(float mass) { mass_ = std::isfinite(mass) && mass > 1e-6f ? mass : 1e-6f; }

// The zero comes first on purpose: std::max returns its first argument when the comparison fails,
// so a NaN drag becomes 0.
void Rigidbody::SetDrag(float drag) { drag_ = std::max(0.0f, drag); }
void Rigidbody::SetAngularDrag(float drag) { angularDrag_ = std::max(0.0f, drag); }

void Rigidbody::SetVelocity(Vec3 v) {
  if (!Finite(v)) return;
  velocity_ = v;
  WakeUp();
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (!Finite(w)) return;
  angularVelocity_ = freezeRotation_ ? Vec3(0) : w;
  WakeUp();
}

void Rigidbody::SetFreezeRotation(bool frozen) {
  freezeRotation_ = frozen;
  if (frozen) angularVelocity_ = Vec3(0);
}

void Rigidbody::WakeUp() {
  sleeping_ = false;
  restTime_ = 0;
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (!Finite(force)) return;
  switch (mode) {
    case ForceMode::Force: force_ += force; break;
    // Stored as a force: an acceleration of 3 on a mass of 2 adds 6.
    case ForceMode::Acceleration: force_ += force * SafeMass(); break;
    case ForceMode::Impulse: velocity_ += force / SafeMass(); break;
    case ForceMode::VelocityChange: velocity_ += force; break;
  }
  WakeUp();
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  // A frozen body returns before WakeUp, so torque alone does not wake it.
  if (!Finite(torque) || freezeRotation_) return;
  Vec3 center, half;
  switch (mode) {
    case ForceMode::Force: torque_ += torque; break;
    // Kept apart from torque_ because it does not depend on the inertia.
    case ForceMode::Acceleration: angularAcceleration_ += torque; break;
    case ForceMode::Impulse:
      MassProperties(center, half);
      angularVelocity_ += InverseInertiaTimes(torque, half);
      break;
    case ForceMode::VelocityChange: angularVelocity_ += torque; break;
  }
  WakeUp();
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode) {
  if (!Finite(force) || !Finite(position)) return;
  AddForce(force, mode);
  Vec3 arm = position - WorldCenterOfMass();
  // A change of velocity at a point is the impulse that a unit mass would need.
  switch (mode) {
    case ForceMode::Force: AddTorque(glm::cross(arm, force), ForceMode::Force); break;
    case ForceMode::Acceleration: AddTorque(glm::cross(arm, force * SafeMass()), ForceMode::Force); break;
    case ForceMode::Impulse: AddTorque(glm::cross(arm, force), ForceMode::Impulse); break;
    case ForceMode::VelocityChange: AddTorque(glm::cross(arm, force * SafeMass()), ForceMode::Impulse); break;
  }
}

void Rigidbody::MassProperties(Vec3& worldCenter, Vec3& halfExtents) const {
  const Transform& t = GetTransform();
  const Quat q = t.Rotation();
  const Vec3 axes[3] = {q * Vec3(1, 0, 0), q * Vec3(0, 1, 0), q * Vec3(0, 0, 1)};
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bool any = false;
  for (Collider* c : Object().GetComponentsInChildren<Collider>()) {
    if (c->IsTrigger() || c->AttachedRigidbody() != this) continue;
    physics::Shape s = c->WorldShape();
    for (int i = 0; i < 3; ++i) {
      // Extents are projections on the body's axes, measured from the world origin. Unrotated, a
      // box centred at x = 5 with half width 1 gives a = 4 and b = 6, hence centre 5 and half
      // extent 1.
      float a = glm::dot(s.Support(-axes[i]), axes[i]);
      float b = glm::dot(s.Support(axes[i]), axes[i]);
      // The first collider replaces the initial zeros, which would otherwise stretch the bounds to
      // the world origin.
      lo[i] = any ? std::min(lo[i], a) : a;
      hi[i] = any ? std::max(hi[i], b) : b;
    }
    any = true;
  }
  if (!any) {
    // No shape: a half-unit cube at the object's origin.
    worldCenter = t.Position();
    halfExtents = Vec3(0.5f);
    return;
  }
  worldCenter = Vec3(0);
  for (int i = 0; i < 3; ++i) {
    worldCenter += axes[i] * ((lo[i] + hi[i]) * 0.5f);
    // The floor keeps the inertia above zero for flat or point-like shapes, since
    // InverseInertiaTimes divides by it.
    halfExtents[i] = std::max((hi[i] - lo[i]) * 0.5f, 1e-3f);
  }
}

Vec3 Rigidbody::WorldCenterOfMass() const {
  Vec3 center, half;
  MassProperties(center, half);
  return center;
}

Vec3 Rigidbody::InverseInertiaTimes(Vec3 v, Vec3 h) const {
  if (freezeRotation_) return Vec3(0);
  // Solid box: I = m / 3 * (hy^2 + hz^2) about x, and so on.
  const float m = SafeMass();
  // Mass 3 with half extents (1, 2, 3) gives (13, 10, 5).
  Vec3 inertia(m / 3 * (h.y * h.y + h.z * h.z), m / 3 * (h.x * h.x + h.z * h.z), m / 3 * (h.x * h.x + h.y * h.y));
  Quat q = GetTransform().Rotation();
  // The inertia is diagonal only along the body's axes, so the division happens there and the
  // result is turned back.
  Vec3 local = glm::inverse(q) * v;
  return q * (local / inertia);
}

void Rigidbody::OnEnable() { WorldOf(*this).AddBody(*this); }
// The world holds raw pointers to the body in its list and collider slots; this clears them.
void Rigidbody::OnDisable() { WorldOf(*this).RemoveBody(*this); }

void Rigidbody::Reflect(Reflector& r) {
  r.Field("mass", mass_);
  r.Field("drag", drag_);
  r.Field("angularDrag", angularDrag_);
  r.Field("useGravity", useGravity_);
  r.Field("isKinematic", isKinematic_);
  r.Field("freezeRotation", freezeRotation_);
}

}  // namespace engine
