#pragma once
// The physics of one engine instance: ray casts and overlap queries over the colliders of its
// objects, trigger volumes, and rigid bodies stepped at the fixed step. Reached through
// engine.Get<Physics>().
//
// Ray casts: the closest hit within a maximum distance. A ray that starts inside a shape does
// not hit that shape (a shot fired from inside a volume meets what lies beyond it). Layers
// outside the mask are skipped; the default mask skips layer 2 ("ignore ray casts"). Trigger
// volumes are hit unless the query says otherwise.
//
// Triggers: when the collider of a character controller or of a rigid body starts overlapping a
// trigger collider, every component of both objects gets OnTriggerEnter with the other collider;
// when they part, OnTriggerExit. Pairs are checked after each fixed step. A collider that leaves
// (disabled, or its object deactivated or destroyed) ends its pairs at once: the other side gets
// OnTriggerExit exactly once, the side that goes away hears nothing more. Two layers can be told
// never to meet as triggers (a moving capsule and the hit boxes of bodies), so that such pairs
// are neither looked for nor raised; a pair that stops meeting that way ends as if they parted.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/module.h"
#include "engine/math/types.h"

namespace engine {

class Engine;
class Collider;
class ComponentTypes;
class Rigidbody;
namespace physics {
class World;
}

inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr std::uint32_t kAllLayers = ~0u;
inline constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

enum class QueryTriggers { Collide, Ignore };

struct RaycastHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};  // of the surface hit, facing the ray's origin
  float distance = 0;
  Collider* collider = nullptr;  // valid until the collider is destroyed
  Rigidbody* rigidbody() const;  // the body the collider belongs to, if any
};

class Physics final : public Module {
 public:
  static constexpr ModuleStage kStage = ModuleStage::Physics;
  explicit Physics(Engine& engine);
  ~Physics() override;
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  [[nodiscard]] bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                             std::uint32_t layerMask = kDefaultRaycastLayers,
                             QueryTriggers triggers = QueryTriggers::Collide);
  [[nodiscard]] bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                             std::uint32_t layerMask = kDefaultRaycastLayers,
                             QueryTriggers triggers = QueryTriggers::Collide);
  // Every hit along the ray, nearest first.
  [[nodiscard]] std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                                   std::uint32_t layerMask = kDefaultRaycastLayers,
                                                   QueryTriggers triggers = QueryTriggers::Collide);
  // Colliders overlapping the sphere, in a stable order.
  [[nodiscard]] std::vector<Collider*> OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask = kAllLayers,
                                                     QueryTriggers triggers = QueryTriggers::Collide);

  // Whether colliders on layers `a` and `b` (0 to 31) raise trigger pairs; all layers meet
  // until told otherwise. Out-of-range layers are ignored.
  void SetLayersTrigger(int a, int b, bool meet);
  bool LayersTrigger(int a, int b) const;

  Vec3 Gravity() const { return gravity_; }
  void SetGravity(Vec3 g) { gravity_ = g; }

  void OnFixedStep() override;

  // For the physics components.
  physics::World& GetWorld() { return *world_; }

 private:
  Engine& engine_;
  Vec3 gravity_{0, -9.81f, 0};
  std::unique_ptr<physics::World> world_;
};

// Registers BoxCollider, SphereCollider, CapsuleCollider, CharacterController and Rigidbody by
// name, for object templates.
void RegisterPhysicsTypes(ComponentTypes& types);

}  // namespace engine
