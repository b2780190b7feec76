// Rigid bodies at the fixed step: forces, then contacts with what is not part of a body solved by
// sequential impulses, then the new pose. Contacts are speculative: a gap that the body would
// close within the step is allowed to close and no more, so fast bodies do not pass through
// thin walls.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/geometry/distance.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/world.h"

namespace engine::physics {
namespace {

constexpr int kIterations = 10;
constexpr float kRestitution = 0.2f;
constexpr float kFriction = 0.6f;
constexpr float kSlop = 0.005f;  // overlap left alone, so that resting contacts persist
constexpr float kPushOut = 0.2f;  // share of the overlap removed per step
constexpr float kBounceSpeed = 1.0f;  // slower impacts do not bounce
constexpr float kSleepSpeed = 0.05f;
constexpr float kSleepTime = 0.5f;

struct BodyContact {
  Vec3 point;
  Vec3 normal;  // from the obstacle towards the body
  float separation;
  Vec3 tangent[2];
  float bounce = 0;  // normal speed the contact aims for after an impact
  float normalImpulse = 0;
  float tangentImpulse[2] = {0, 0};
};

void Tangents(Vec3 n, Vec3 out[2]) {
  Vec3 a = std::fabs(n.x) < 0.57f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
  out[0] = glm::normalize(glm::cross(n, a));
  out[1] = glm::cross(n, out[0]);
}

void AddContact(const Shape& part, const Shape& obstacle, float reach, std::vector<BodyContact>& out) {
  Contact c = ShapeContact(part, obstacle);
  if (c.separation > reach) return;
  BodyContact b;
  b.point = c.pointOnB;
  b.normal = c.normal;
  b.separation = c.separation;
  Tangents(b.normal, b.tangent);
  out.push_back(b);
}

// Contact points of one shape of a body against one obstacle: the shape as a whole, and its
// corners or end caps, so that a box or a capsule lying flat rests on several points.
void Contacts(const Shape& s, const Shape& obstacle, float reach, std::vector<BodyContact>& out) {
  AddContact(s, obstacle, reach, out);
  if (s.kind == ShapeKind::Capsule) {
    AddContact(Shape::MakeSphere(s.SegmentA(), s.radius), obstacle, reach, out);
    AddContact(Shape::MakeSphere(s.SegmentB(), s.radius), obstacle, reach, out);
  } else if (s.kind == ShapeKind::Box) {
    for (int corner = 0; corner < 8; ++corner) {
      Vec3 p = s.center;
      for (int i = 0; i < 3; ++i) p += s.axis[i] * (((corner >> i) & 1) != 0 ? s.halfExtents[i] : -s.halfExtents[i]);
      AddContact(Shape::MakeSphere(p, 0), obstacle, reach, out);
    }
  }
}

Quat Integrate(Quat q, Vec3 w, float dt) {
  Quat spin(0, w.x, w.y, w.z);
  Quat next = q + (spin * q) * (0.5f * dt);
  return glm::normalize(next);
}

}  // namespace

void World::StepBodies(float dt, Vec3 gravity) {
  if (bodies_.empty() || !(dt > 0)) return;
  std::vector<int> parts, nearby;
  std::vector<Shape> shapes;
  std::vector<BodyContact> contacts;
  // The list may change if a transform write wakes a callback; walk a copy.
  const std::vector<Rigidbody*> bodies = bodies_;
  for (Rigidbody* body : bodies) {
    if (std::find(bodies_.begin(), bodies_.end(), body) == bodies_.end()) continue;
    Rigidbody& b = *body;
    if (b.isKinematic_) {
      b.force_ = b.torque_ = b.angularAcceleration_ = Vec3(0);
      continue;
    }
    if (b.sleeping_) continue;

    // Template data may carry any numbers: the step works with sane ones.
    const float mass = b.SafeMass();
    const float drag = std::isfinite(b.drag_) ? std::max(b.drag_, 0.0f) : 0.0f;
    const float angularDrag = std::isfinite(b.angularDrag_) ? std::max(b.angularDrag_, 0.0f) : 0.0f;
    const float invMass = 1 / mass;
    Vec3 center, half;
    b.MassProperties(center, half);
    // The inverse inertia of a solid box with the bounds' half extents, in world axes.
    const Quat orientation = b.GetTransform().Rotation();
    const Quat toLocal = glm::inverse(orientation);
    const Vec3 inertia(mass / 3 * (half.y * half.y + half.z * half.z), mass / 3 * (half.x * half.x + half.z * half.z),
                       mass / 3 * (half.x * half.x + half.y * half.y));
    const Vec3 inverseInertia = b.freezeRotation_ ? Vec3(0) : 1.0f / inertia;
    auto invInertia = [&](Vec3 v) { return orientation * ((toLocal * v) * inverseInertia); };

    Vec3 v = b.velocity_;
    Vec3 w = b.angularVelocity_;
    if (b.useGravity_) v += gravity * dt;
    v += b.force_ * (invMass * dt);
    w += (invInertia(b.torque_) + b.angularAcceleration_) * dt;
    b.force_ = b.torque_ = b.angularAcceleration_ = Vec3(0);
    v *= 1 / (1 + drag * dt);
    w *= 1 / (1 + angularDrag * dt);
    if (b.freezeRotation_) w = Vec3(0);

    // The body's shapes, and the obstacles it can reach this step.
    shapes.clear();
    Aabb reach;
    bool haveShape = false;
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
      const ColliderSlot& s = slots_[i];
      if (s.body != &b || !s.valid || s.collider->IsTrigger()) continue;
      shapes.push_back(s.shape);
      reach = haveShape ? reach.Union(s.bounds) : s.bounds;
      haveShape = true;
    }
    contacts.clear();
    if (haveShape) {
      const float travel = glm::length(v) * dt + glm::length(w) * dt * glm::length(half) + 0.02f;
      Candidates(reach.Swept(v * dt).Expanded(travel), nearby);
      for (int index : nearby) {
        const ColliderSlot& o = slots_[index];
        if (o.collider->IsTrigger()) continue;
        if (o.body != nullptr && !o.body->isKinematic_) continue;  // bodies do not collide with bodies
        for (const Shape& s : shapes) Contacts(s, o.shape, travel, contacts);
      }
    }

    for (BodyContact& c : contacts) {
      Vec3 r = c.point - center;
      float vn = glm::dot(v + glm::cross(w, r), c.normal);
      if (c.separation <= kSlop && vn < -kBounceSpeed) c.bounce = -kRestitution * vn;
    }
    for (int iter = 0; iter < kIterations; ++iter) {
      for (BodyContact& c : contacts) {
        Vec3 r = c.point - center;
        Vec3 rn = glm::cross(r, c.normal);
        float k = invMass + glm::dot(glm::cross(invInertia(rn), r), c.normal);
        float vn = glm::dot(v + glm::cross(w, r), c.normal);
        float target = c.separation > 0 ? -c.separation / dt : std::max(0.0f, -c.separation - kSlop) * kPushOut / dt;
        if (c.bounce > 0) target = std::max(target, c.bounce);
        float total = std::max(c.normalImpulse + (target - vn) / k, 0.0f);
        float dj = total - c.normalImpulse;
        c.normalImpulse = total;
        v += c.normal * (dj * invMass);
        w += invInertia(rn * dj);

        // Friction, bounded by the normal impulse.
        float limit = kFriction * c.normalImpulse;
        for (int t = 0; t < 2; ++t) {
          Vec3 rt = glm::cross(r, c.tangent[t]);
          float kt = invMass + glm::dot(glm::cross(invInertia(rt), r), c.tangent[t]);
          float vt = glm::dot(v + glm::cross(w, r), c.tangent[t]);
          float next = std::clamp(c.tangentImpulse[t] - vt / kt, -limit, limit);
          float djt = next - c.tangentImpulse[t];
          c.tangentImpulse[t] = next;
          v += c.tangent[t] * (djt * invMass);
          w += invInertia(rt * djt);
        }
      }
    }
    if (b.freezeRotation_) w = Vec3(0);

    // The new pose: the centre of mass moves with v, the body turns about it.
    Transform& t = b.GetTransform();
    const Vec3 position = t.Position();
    const Quat rotation = t.Rotation();
    const Vec3 arm = glm::inverse(rotation) * (position - center);
    const Vec3 nextCenter = center + v * dt;
    const Quat nextRotation = b.freezeRotation_ ? rotation : Integrate(rotation, w, dt);
    b.velocity_ = v;
    b.angularVelocity_ = w;
    if (glm::length(v) < kSleepSpeed && glm::length(w) < kSleepSpeed && !contacts.empty()) {
      b.restTime_ += dt;
      if (b.restTime_ >= kSleepTime) {
        b.sleeping_ = true;
        b.velocity_ = b.angularVelocity_ = Vec3(0);
      }
    } else {
      b.restTime_ = 0;
    }
    const unsigned before = engine_.TransformVersion();
    t.SetPositionAndRotation(nextCenter + nextRotation * arm, nextRotation);
    Moved(b.Object(), before);
  }
}

}  // namespace engine::physics
