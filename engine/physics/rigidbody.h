#pragma once
// A body moved by the physics at the fixed step: mass, velocity, gravity, drag, forces and
// impulses at points, and contacts with colliders that are not part of a body (the map, and
// character controllers). Its shape is the colliders on its object and its children.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/types.h"

namespace engine {
namespace physics {
class World;
}

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody final : public Behaviour<Rigidbody> {
 public:
  float Mass() const { return mass_; }
  // The mass the simulation uses: 1 when the set one is not a positive number.
  float SafeMass() const { return mass_ > 0 && mass_ < 1e30f ? mass_ : 1.0f; }
  void SetMass(float mass);
  Vec3 Velocity() const { return velocity_; }
  void SetVelocity(Vec3 v);
  // Radians per second about the world axes.
  Vec3 AngularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(Vec3 w);
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool on) { useGravity_ = on; }
  // Moved only by its transform, never by the simulation; still pushes what it touches.
  bool IsKinematic() const { return isKinematic_; }
  void SetKinematic(bool on) { isKinematic_ = on; }
  // Velocity lost per second, as a fraction: v *= 1 / (1 + drag * dt).
  float Drag() const { return drag_; }
  void SetDrag(float drag);
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  // The simulation never turns the body.
  bool FreezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool frozen);

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  // A force at a world point: linear, and turning about the centre of mass.
  void AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
  // World centre of mass (the centre of the colliders' bounds).
  Vec3 WorldCenterOfMass() const;
  bool IsSleeping() const { return sleeping_; }
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;
  static constexpr std::string_view kTypeName = "Rigidbody";
  std::string_view TypeName() const override { return kTypeName; }

 private:
  friend class physics::World;
  // The centre of mass and the half extents of the colliders' bounds along the body's axes,
  // which give the inertia of a solid box of the body's mass.
  void MassProperties(Vec3& worldCenter, Vec3& halfExtents) const;
  // The inverse world inertia tensor applied to `v`, for a body with those half extents.
  Vec3 InverseInertiaTimes(Vec3 v, Vec3 halfExtents) const;

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool freezeRotation_ = false;
  Vec3 velocity_{0, 0, 0};
  Vec3 angularVelocity_{0, 0, 0};
  Vec3 force_{0, 0, 0};  // accumulated until the next step
  Vec3 torque_{0, 0, 0};
  Vec3 angularAcceleration_{0, 0, 0};
  bool sleeping_ = false;
  float restTime_ = 0;
};

}  // namespace engine
