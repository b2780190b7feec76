#pragma once
// A capsule moved by displacements, for walking characters. It always stands upright (world y),
// whatever its object's rotation. A move slides along walls and floors, climbs steps no higher
// than the step offset, does not climb slopes steeper than the slope limit, and reports which
// sides touched something. Gravity is the mover's business: the controller only goes where it
// is told. It is a collider too (solid, on its object's layer), so rays and triggers see it.
// Loose rigid bodies do not block it (it walks through dropped weapons and shell cases);
// static colliders, kinematic bodies and other controllers do.
#include <cstdint>

#include "engine/physics/collider.h"

namespace engine {

enum CollisionFlags : std::uint8_t {
  kCollisionNone = 0,
  kCollisionSides = 1u << 0,
  kCollisionAbove = 1u << 1,
  kCollisionBelow = 1u << 2,
};

class CharacterController final : public ColliderOf<CharacterController> {
 public:
  // Moves by `displacement` (world units) and returns the sides that touched something.
  std::uint8_t Move(Vec3 displacement);

  // The last move touched something below.
  bool IsGrounded() const { return (flags_ & kCollisionBelow) != 0; }
  std::uint8_t Flags() const { return flags_; }
  // The last move's displacement divided by the frame (or fixed step) it happened in.
  Vec3 Velocity() const { return velocity_; }

  float Height() const { return height_; }
  void SetHeight(float height);
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  // Steepest walkable slope, in degrees.
  float SlopeLimit() const { return slopeLimit_; }
  void SetSlopeLimit(float degrees);
  float StepOffset() const { return stepOffset_; }
  void SetStepOffset(float offset);
  // The capsule keeps this gap to what it touches, so that a resting contact stays a contact.
  float SkinWidth() const { return skinWidth_; }
  void SetSkinWidth(float width);

  void Reflect(Reflector& r) override;
  static constexpr std::string_view kTypeName = "CharacterController";
  std::string_view TypeName() const override { return kTypeName; }

  // The capsule's world shape at a given centre (the transform's point of `Center()`).
  physics::Shape CapsuleAt(Vec3 worldCenter) const;
  Vec3 WorldCenter() const;

 private:
  physics::Shape ComputeWorldShape() const override;
  // The capsule's radius and half segment length, scaled as its object is.
  void CapsuleSize(float& radius, float& half) const;

  float height_ = 2;
  float radius_ = 0.5f;
  float slopeLimit_ = 45;
  float stepOffset_ = 0.3f;
  float skinWidth_ = 0.08f;
  std::uint8_t flags_ = kCollisionNone;
  Vec3 velocity_{0, 0, 0};
};

}  // namespace engine
