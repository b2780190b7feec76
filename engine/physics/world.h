#pragma once
// Internal: the colliders of one engine instance with their cached world shapes, the broad-phase
// tree over them, the trigger pairs and the rigid bodies. Used by the physics components and the
// Physics module; not part of the public interface.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/physics/geometry/aabb_tree.h"
#include "engine/physics/geometry/distance.h"
#include "engine/physics/geometry/shapes.h"
#include "engine/physics/physics.h"

namespace engine {
class CharacterController;
class Collider;
class Engine;
class Rigidbody;
}  // namespace engine

namespace engine::physics {

struct ColliderSlot {
  // What a ray reads of every collider it passes comes first.
  bool valid = true;  // the shape is made of numbers (no NaN or infinity)
  Shape shape;
  Collider* collider = nullptr;  // null when the slot is free
  SlotId id;  // the collider's component id, for pair keys
  Aabb bounds;
  int leaf = AabbTree::kNull;
  unsigned transformVersion = 0;
  unsigned shapeVersion = 0;
  Rigidbody* body = nullptr;  // the body it belongs to, if any
  bool controller = false;  // the capsule of a character controller
};

// A solid shape near a moving character controller, with its bounds.
struct Obstacle {
  Shape shape;
  Aabb bounds;
};
// The distance between the cores of an obstacle and of the controller's capsule centred at
// `center`, once it has been worked out during a move.
struct StartDistance {
  Vec3 center{0, 0, 0};
  bool known = false;
  CoreDistance cores;
};

class World {
 public:
  explicit World(Engine& engine) : engine_(engine) { triggerLayers_.fill(~0u); }

  Engine& GetEngine() const { return engine_; }

  // --- colliders ---
  void Add(Collider& collider);
  // Ends the collider's trigger pairs (telling the other side) and forgets it.
  void Remove(Collider& collider);
  // Brings cached world shapes up to date with the transforms; cheap when nothing moved.
  void Sync();
  // `object` (and only it, with its children) was moved since the engine's transform version
  // was `versionBefore`: refreshes just its colliders when the rest is known to be synced.
  void Moved(GameObject& object, unsigned versionBefore);
  // A registered collider changed a shape field.
  void MarkShapesChanged() { shapesChanged_ = true; }
  // Re-reads the body that each collider of `object`'s tree belongs to.
  void RefreshBodies(GameObject& object);
  const ColliderSlot& Slot(int slot) const { return slots_[slot]; }
  const ColliderSlot* SlotOf(const Collider& collider) const;

  // --- queries (the caller has synced) ---
  // Closest hit; `skip` is a slot the ray ignores (or -1).
  [[nodiscard]] bool Raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask, QueryTriggers triggers,
                             RaycastHit& hit) const;
  void RaycastAll(const Ray& ray, float maxDistance, std::uint32_t layerMask, QueryTriggers triggers,
                  std::vector<RaycastHit>& hits) const;
  // Slots whose bounds overlap `box`, in ascending slot order.
  void Candidates(const Aabb& box, std::vector<int>& out) const;

  // Reused by every character controller move (a move calls no user code, so one at a time),
  // so that moving allocates nothing.
  struct MoveScratch {
    std::vector<int> candidates;
    std::vector<Obstacle> obstacles;
    std::vector<StartDistance> starts;  // per obstacle
  };
  MoveScratch& ControllerScratch() { return moveScratch_; }

  // --- bodies ---
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  const std::vector<Rigidbody*>& Bodies() const { return bodies_; }

  // --- the fixed step ---
  void StepBodies(float dt, Vec3 gravity);
  void UpdateTriggers();
  void SetLayersTrigger(int a, int b, bool meet);
  bool LayersTrigger(int a, int b) const;

 private:
  struct Pair {
    SlotId trigger;  // the trigger collider (the lower id when both are triggers)
    SlotId other;
    bool operator==(const Pair&) const = default;
    bool operator<(const Pair& o) const;
  };
  void Measure(ColliderSlot& s);
  // The slots of the registered colliders of `object` and its active descendants, in the order
  // GetComponentsInChildren gives them; each active object walked uses one of `budget`, and the
  // walk stops with false once it is spent.
  bool CollectSlots(GameObject& object, std::vector<int>& out, int& budget);
  void NewCollectPass();
  void Refresh(ColliderSlot& s, unsigned transformVersion);
  bool Current(const Pair& p) const;
  void DispatchEnter(const Pair& p);
  void DispatchExit(const Pair& p);

  Engine& engine_;
  std::vector<ColliderSlot> slots_;
  std::vector<int> freeSlots_;
  AabbTree tree_;
  unsigned syncedVersion_ = 0;
  bool shapesChanged_ = false;  // a collider was added or refreshed its fields since the last sync
  std::vector<Pair> pairs_;  // current trigger overlaps, sorted
  // Bit b of entry a: layers a and b meet as triggers.
  std::array<std::uint32_t, 32> triggerLayers_;
  std::vector<Pair> scratchPairs_;
  std::vector<int> scratchSlots_;
  // The pass in which each object (by slot index) was last walked by CollectSlots.
  std::vector<unsigned> collectedInPass_;
  unsigned collectPass_ = 0;
  std::vector<SlotId> touched_;  // objects whose transforms changed since the last sync
  // The slot of each registered collider by its component id's index, so that finding the
  // colliders among an object's components needs no dynamic_cast.
  struct SlotOfComponent {
    SlotId id;
    int slot = -1;
  };
  std::vector<SlotOfComponent> slotOfComponent_;
  MoveScratch moveScratch_;
  std::vector<Rigidbody*> bodies_;
};

}  // namespace engine::physics
