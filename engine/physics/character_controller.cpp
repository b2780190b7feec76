#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/math/mathf.h"
#include "engine/physics/geometry/distance.h"
#include "engine/physics/geometry/sweep.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/world.h"

namespace engine {
namespace {

using physics::Shape;
using physics::SweepHit;

constexpr int kMaxSlides = 4;
constexpr float kMinMove = 1e-6f;
// Contacts whose normal is this close to horizontal touch the side of the capsule.
constexpr float kSideBand = 0.01f;
const Vec3 kUp(0, 1, 0);

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::uint8_t FlagFor(Vec3 normal) {
  if (normal.y > kSideBand) return kCollisionBelow;
  if (normal.y < -kSideBand) return kCollisionAbove;
  return kCollisionSides;
}

// One move: the solid shapes around the capsule, gathered once with their bounds, and the casts
// against them. A move casts several times from the same place (it stands, then lifts or walks
// from there), so each obstacle's distance from the capsule where it stands is remembered.
class Mover {
 public:
  // `radius` and `half` are the capsule's, as CapsuleAt works them out from the scale.
  Mover(const CharacterController& controller, const std::vector<physics::Obstacle>& obstacles,
        std::vector<physics::StartDistance>& starts, float radius, float half)
      : obstacles_(obstacles),
        starts_(starts),
        radius_(radius),
        half_(half),
        skin_(std::max(0.0f, controller.SkinWidth())),
        cosLimit_(std::cos(math::Clamp(controller.SlopeLimit(), 0.0f, 90.0f) * math::kDeg2Rad)) {
    starts_.assign(obstacles_.size(), physics::StartDistance{});
  }

  std::uint8_t flags = kCollisionNone;

  // The capsule at `center`, grown by the skin.
  Shape Grown(Vec3 center) const {
    Shape s = Shape::MakeCapsule(center - kUp * half_, center + kUp * half_, radius_);
    s.radius += skin_;
    return s;
  }

  // Pushes the capsule at `center` out of whatever comes closer than the skin. Shapes whose
  // bounds it misses are apart from it, so they are not asked.
  void Depenetrate(Vec3& center) {
    for (int round = 0; round < 4; ++round) {
      bool moved = false;
      Shape grown = Grown(center);
      physics::Aabb bounds = grown.Bounds();
      for (std::size_t i = 0; i < obstacles_.size(); ++i) {
        const physics::Obstacle& o = obstacles_[i];
        if (!bounds.Overlaps(o.bounds)) continue;
        physics::Contact c = physics::ShapeContact(grown, o.shape, DistanceAt(i, center, grown));
        if (c.separation < -1e-4f) {
          center += c.normal * -c.separation;
          moved = true;
          grown = Grown(center);
          bounds = grown.Bounds();
        }
      }
      if (!moved) return;
    }
  }

  // The first obstacle met by the capsule (grown by the skin) moved from `center` by `d`.
  bool Cast(Vec3 center, Vec3 d, SweepHit& best) {
    const Shape moving = Grown(center);
    const physics::Aabb swept = physics::SweptBounds(moving, d);
    bool found = false;
    for (std::size_t i = 0; i < obstacles_.size(); ++i) {
      const physics::Obstacle& o = obstacles_[i];
      if (!swept.Overlaps(o.bounds)) continue;
      SweepHit h;
      const physics::CoreDistance& start = DistanceAt(i, center, moving);
      if (physics::SweepOverlapping(moving, d, o.shape, h, 1e-4f, &start) && (!found || h.fraction < best.fraction)) {
        best = h;
        found = true;
      }
    }
    return found;
  }

  // Moves along `d`, sliding along what it meets. In a walk (`walking`), only walkable faces are
  // slid up; anything else is a wall whose normal is laid flat, so that the walk never climbs.
  void Slide(Vec3& center, Vec3 d, bool walking) {
    Vec3 planes[3];
    int count = 0;
    for (int i = 0; i < kMaxSlides && glm::length(d) > kMinMove; ++i) {
      SweepHit hit;
      if (!Cast(center, d, hit)) {
        center += d;
        return;
      }
      center += d * hit.fraction;
      Vec3 n = hit.normal;
      if (walking) {
        if (n.y >= cosLimit_ && !hit.onEdge) {
          flags |= kCollisionBelow;
        } else {
          flags |= kCollisionSides;
          n.y = 0;
          float len = glm::length(n);
          if (len < 1e-4f) return;  // head-on into something flat below: nowhere to slide
          n /= len;
        }
      } else {
        flags |= FlagFor(n);
      }
      Vec3 rest = d * (1 - hit.fraction);
      rest -= n * glm::dot(rest, n);
      // Into a crease of two planes: follow their line; into a third: stop.
      for (int p = 0; p < count; ++p) {
        if (glm::dot(rest, planes[p]) < -1e-6f) {
          Vec3 line = glm::cross(planes[p], n);
          float len = glm::length(line);
          if (len < 1e-4f || count >= 2) return;
          line /= len;
          rest = line * glm::dot(rest, line);
          break;
        }
      }
      if (count == 3) return;
      planes[count++] = n;
      d = rest;
    }
  }

  // Moves straight up or down by `d` (the y part only); returns the distance travelled and
  // fills `hit` when something stopped it.
  float Vertical(Vec3& center, float d, SweepHit& hit, bool& blocked) {
    blocked = false;
    if (std::fabs(d) <= kMinMove) return 0;
    Vec3 move(0, d, 0);
    if (Cast(center, move, hit)) {
      blocked = true;
      center += move * hit.fraction;
      return std::fabs(d) * hit.fraction;
    }
    center += move;
    return std::fabs(d);
  }

  bool Walkable(const SweepHit& hit) const { return hit.normal.y >= cosLimit_ || hit.onEdge; }

 private:
  // The distance between the cores of obstacle `i` and of the capsule `grown` at `center`.
  const physics::CoreDistance& DistanceAt(std::size_t i, Vec3 center, const Shape& grown) {
    physics::StartDistance& s = starts_[i];
    if (!s.known || std::memcmp(&s.center, &center, sizeof center) != 0) {
      s.cores = physics::DistanceBetweenCores(grown, Vec3(0), obstacles_[i].shape);
      s.center = center;
      s.known = true;
    }
    return s.cores;
  }

  const std::vector<physics::Obstacle>& obstacles_;
  std::vector<physics::StartDistance>& starts_;
  float radius_;
  float half_;
  float skin_;
  float cosLimit_;
};

}  // namespace

Vec3 CharacterController::WorldCenter() const { return GetTransform().TransformPoint(Center()); }

void CharacterController::CapsuleSize(float& radius, float& half) const {
  Vec3 s = glm::abs(GetTransform().LossyScale());
  radius = std::fabs(radius_) * std::max(s.x, s.z);
  float height = std::fabs(height_) * s.y;
  half = std::max(0.0f, height * 0.5f - radius);
}

Shape CharacterController::CapsuleAt(Vec3 worldCenter) const {
  float radius = 0, half = 0;
  CapsuleSize(radius, half);
  return Shape::MakeCapsule(worldCenter - kUp * half, worldCenter + kUp * half, radius);
}

Shape CharacterController::ComputeWorldShape() const { return CapsuleAt(WorldCenter()); }

std::uint8_t CharacterController::Move(Vec3 displacement) {
  const bool wasGrounded = IsGrounded();
  flags_ = kCollisionNone;
  if (!Finite(displacement)) displacement = Vec3(0);
  physics::World& world = World();
  world.Sync();

  Transform& transform = GetTransform();
  const Vec3 startCenter = WorldCenter();
  float radius = 0, halfSegment = 0;
  CapsuleSize(radius, halfSegment);
  const Shape capsule = Shape::MakeCapsule(startCenter - kUp * halfSegment, startCenter + kUp * halfSegment, radius);
  const float skin = std::max(0.0f, skinWidth_);
  const float lift = std::max(0.0f, stepOffset_);

  // Everything solid that this move could touch, other than the controller's own tree: one
  // query of the broad phase for the whole move, swept over its displacement.
  physics::Aabb region = capsule.Bounds().Expanded(skin + lift + 0.01f).Swept(displacement);
  physics::World::MoveScratch& scratch = world.ControllerScratch();
  world.Candidates(region, scratch.candidates);
  scratch.obstacles.clear();
  for (int index : scratch.candidates) {
    const physics::ColliderSlot& s = world.Slot(index);
    if (s.collider == this || s.collider->IsTrigger()) continue;
    // Loose bodies (dropped weapons, shell cases) never block a walk; kinematic ones do.
    if (s.body != nullptr && !s.body->IsKinematic()) continue;
    const Transform& other = s.collider->GetTransform();
    if (&other == &transform || other.IsChildOf(transform)) continue;
    scratch.obstacles.push_back(physics::Obstacle{s.shape, s.bounds});
  }
  Mover mover(*this, scratch.obstacles, scratch.starts, radius, halfSegment);

  Vec3 center = startCenter;
  mover.Depenetrate(center);
  const Vec3 horizontal(displacement.x, 0, displacement.z);
  const float up = std::max(displacement.y, 0.0f);
  const float down = std::max(-displacement.y, 0.0f);

  if (!wasGrounded) {
    // In the air: one slide along the whole displacement, against true normals.
    mover.Slide(center, displacement, false);
  } else {
    // On the ground: lift by the step offset, walk, and set down again.
    const Vec3 from = center;
    const float half = std::max(0.0f, capsule.HalfSegment());
    const float groundLevel = from.y - half - capsule.radius - skin;
    auto walk = [&](float stepLift, Vec3& at) {
      mover.flags = kCollisionNone;
      at = from;
      SweepHit hit;
      bool blocked = false;
      float raised = mover.Vertical(at, up + stepLift, hit, blocked);
      if (blocked && raised < up) mover.flags |= kCollisionAbove;
      float liftUsed = std::max(0.0f, raised - up);
      mover.Slide(at, horizontal, true);
      SweepHit ground;
      bool landed = false;
      mover.Vertical(at, -(liftUsed + down), ground, landed);
      if (landed) mover.flags |= FlagFor(ground.normal);
      // Set down on something higher than a step, or on a slope too steep to stand on: the
      // lift must not count.
      bool valid =
          !landed || liftUsed <= 0 || (mover.Walkable(ground) && ground.point.y <= groundLevel + up + stepLift + 1e-3f);
      return valid;
    };
    const bool stepping = glm::length(horizontal) > kMinMove && lift > 0;
    Vec3 lifted;
    bool liftedValid = walk(stepping ? lift : 0.0f, lifted);
    center = lifted;
    if (stepping && (!liftedValid || (mover.flags & kCollisionSides) != 0)) {
      // Blocked or set down wrongly with the lift (a step too high, a low beam ahead): walk
      // again without it, and keep that walk when it gets at least as far.
      const std::uint8_t liftedFlags = mover.flags;
      Vec3 flat;
      walk(0.0f, flat);
      auto progress = [&](Vec3 p) { return glm::dot(Vec3(p.x - from.x, 0, p.z - from.z), horizontal); };
      if (!liftedValid || progress(flat) >= progress(lifted) - 1e-6f) {
        center = flat;
      } else {
        mover.flags = liftedFlags;
      }
    }
  }

  flags_ = mover.flags;
  const unsigned before = GetEngine().TransformVersion();
  transform.SetPosition(transform.Position() + (center - startCenter));
  world.Moved(Object(), before);
  float dt = GetEngine().GetTime().deltaTime;
  velocity_ = dt > 0 ? (center - startCenter) / dt : Vec3(0);
  return flags_;
}

void CharacterController::SetHeight(float height) {
  height_ = std::fabs(height);
  ShapeChanged();
}

void CharacterController::SetRadius(float radius) {
  radius_ = std::fabs(radius);
  ShapeChanged();
}

void CharacterController::SetSlopeLimit(float degrees) { slopeLimit_ = math::Clamp(degrees, 0.0f, 180.0f); }
void CharacterController::SetStepOffset(float offset) { stepOffset_ = std::max(0.0f, offset); }
void CharacterController::SetSkinWidth(float width) { skinWidth_ = std::max(0.0f, width); }

void CharacterController::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Field("height", height_);
  r.Field("radius", radius_);
  r.Field("slopeLimit", slopeLimit_);
  r.Field("stepOffset", stepOffset_);
  r.Field("skinWidth", skinWidth_);
}

}  // namespace engine
