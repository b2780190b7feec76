/*
 * Checks the arguments of ray and sphere queries, syncs the world and hands the work to it, and
 * drives the fixed physics step. The queries and the step share one world, and each syncs it
 * before reading it. Bad input ends a query early with a miss or an empty list, before the world
 * is touched.
 */
#include "engine/physics/physics.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object_template.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/geometry/distance.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/world.h"

namespace engine {
namespace {

bool MakeRay(Vec3 origin, Vec3 direction, float maxDistance, physics::Ray& ray) {
  float len = glm::length(direction);
  // The negated comparisons also reject NaN, which fails every ordered comparison. An infinite
  // maxDistance passes.
  if (!(len > 0) || !std::isfinite(len) || !(maxDistance >= 0)) return false;
  // Scaling to unit length keeps distances in world units: direction (0,0,5) with maxDistance 10
  // still reaches 10, not 50.
  ray = {origin, direction / len};
  return true;
}

}  // namespace

Rigidbody* RaycastHit::rigidbody() const { return collider != nullptr ? collider->AttachedRigidbody() : nullptr; }

Physics::Physics(Engine& engine) : engine_(engine), world_(std::make_unique<physics::World>(engine)) {}
Physics::~Physics() = default;

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                      QueryTriggers triggers) {
  physics::Ray ray;
  if (!MakeRay(origin, direction, maxDistance, ray)) return false;
  world_->Sync();
  return world_->Raycast(ray, maxDistance, layerMask, triggers, hit);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask, QueryTriggers triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                                            QueryTriggers triggers) {
  std::vector<RaycastHit> hits;
  physics::Ray ray;
  if (!MakeRay(origin, direction, maxDistance, ray)) return hits;
  world_->Sync();
  world_->RaycastAll(ray, maxDistance, layerMask, triggers, hits);
  return hits;
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask,
                                              QueryTriggers triggers) {
  std::vector<Collider*> out;
  if (!(radius >= 0)) return out;
  world_->Sync();
  physics::Shape sphere = physics::Shape::MakeSphere(center, radius);
  std::vector<int> candidates;
  // Candidates are picked by the sphere's bounding box, whose corners reach beyond the sphere, so
  // each still needs the exact test below.
  world_->Candidates(sphere.Bounds(), candidates);
  for (int index : candidates) {
    const physics::ColliderSlot& s = world_->Slot(index);
    // Bit n of the mask admits layer n: mask 8 admits only layer 3. The layer must be below 32 for
    // the shift to be defined.
    if (((layerMask >> s.collider->Object().Layer()) & 1u) == 0) continue;
    if (triggers == QueryTriggers::Ignore && s.collider->IsTrigger()) continue;
    // The exact test comes last, after the cheap filters; a collider that merely touches the
    // sphere is left out.
    if (physics::ShapesOverlap(sphere, s.shape)) out.push_back(s.collider);
  }
  return out;
}

void Physics::SetLayersTrigger(int a, int b, bool meet) { world_->SetLayersTrigger(a, b, meet); }
bool Physics::LayersTrigger(int a, int b) const { return world_->LayersTrigger(a, b); }

void Physics::OnFixedStep() {
  world_->Sync();
  world_->StepBodies(engine_.GetTime().fixedDeltaTime, gravity_);
  // Synced again after the bodies have stepped, so that triggers are updated from the step's
  // outcome rather than the state before it.
  world_->Sync();
  world_->UpdateTriggers();
}

void RegisterPhysicsTypes(ComponentTypes& types) {
  types.Register<BoxCollider>();
  types.Register<SphereCollider>();
  types.Register<CapsuleCollider>();
  types.Register<CharacterController>();
  types.Register<Rigidbody>();
}

}  // namespace engine
