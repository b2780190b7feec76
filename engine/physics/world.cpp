#include "engine/physics/world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include "engine/core/engine.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/geometry/distance.h"
#include "engine/physics/geometry/raycast.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics {
namespace {

// Loose-box margin for colliders that have moved at least once; colliders that never move keep
// tight boxes, which keeps rays through a static map cheap. A collider that moves by small
// steps (a walking soldier) also gets room for a few more of the same step ahead, so that it
// is not re-inserted every other frame.
constexpr float kMovingMargin = 0.2f;
constexpr float kStepsAhead = 4;
constexpr float kLongestStepAhead = 1;

bool InMask(std::uint32_t mask, int layer) { return ((mask >> layer) & 1u) != 0; }
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
constexpr float kFarAway = 1e30f;

Rigidbody* BodyFor(Collider& collider) {
  if (dynamic_cast<CharacterController*>(&collider) != nullptr) return nullptr;
  Rigidbody* body = collider.GetComponentInParent<Rigidbody>();
  return body != nullptr && body->IsActiveAndEnabled() ? body : nullptr;
}

// Calls `call` on every component of `object` that still exists when its turn comes.
template <class Call>
void ForEachComponent(Engine& engine, GameObject& object, Call&& call) {
  std::vector<SlotId> ids;
  ids.reserve(object.Components().size());
  for (const auto& c : object.Components()) ids.push_back(c->Id());
  for (SlotId id : ids)
    if (Component* c = engine.ResolveComponent(id)) call(*c);
}

}  // namespace

bool World::Pair::operator<(const Pair& o) const {
  return std::tie(trigger.index, trigger.generation, other.index, other.generation) <
         std::tie(o.trigger.index, o.trigger.generation, o.other.index, o.other.generation);
}

void World::Add(Collider& collider) {
  if (collider.slot_ >= 0) return;
  int index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<int>(slots_.size());
    slots_.emplace_back();
  }
  ColliderSlot& s = slots_[index];
  s = ColliderSlot{};
  s.collider = &collider;
  s.id = collider.Id();
  s.controller = dynamic_cast<CharacterController*>(&collider) != nullptr;
  s.body = BodyFor(collider);
  Measure(s);
  s.transformVersion = collider.GetTransform().Version();
  s.shapeVersion = collider.shapeVersion_;
  s.leaf = tree_.Insert(s.bounds, static_cast<std::uint32_t>(index), 0);
  collider.slot_ = index;
  if (s.id.index >= slotOfComponent_.size()) slotOfComponent_.resize(s.id.index + 1);
  slotOfComponent_[s.id.index] = SlotOfComponent{s.id, index};
}

void World::Remove(Collider& collider) {
  const int index = collider.slot_;
  if (index < 0) return;
  tree_.Remove(slots_[index].leaf);
  if (slots_[index].id.index < slotOfComponent_.size()) slotOfComponent_[slots_[index].id.index] = SlotOfComponent{};
  // Whatever rested on it may fall now.
  if (slots_[index].body == nullptr && !collider.IsTrigger())
    for (Rigidbody* b : bodies_) b->WakeUp();
  slots_[index] = ColliderSlot{};
  freeSlots_.push_back(index);
  collider.slot_ = -1;

  // Its pairs end now; the other side hears of it while this collider still exists.
  const SlotId id = collider.Id();
  std::vector<SlotId> others;
  auto ended = std::remove_if(pairs_.begin(), pairs_.end(), [&](const Pair& p) {
    if (p.trigger == id) others.push_back(p.other);
    else if (p.other == id) others.push_back(p.trigger);
    else return false;
    return true;
  });
  pairs_.erase(ended, pairs_.end());
  for (SlotId otherId : others) {
    auto* other = dynamic_cast<Collider*>(engine_.ResolveComponent(otherId));
    if (other == nullptr) continue;
    ForEachComponent(engine_, other->Object(), [&](Component& c) {
      if (engine_.ResolveComponent(id) != nullptr) c.OnTriggerExit(collider);
    });
  }
}

const ColliderSlot* World::SlotOf(const Collider& collider) const {
  return collider.slot_ >= 0 ? &slots_[collider.slot_] : nullptr;
}

void World::Measure(ColliderSlot& s) {
  s.shape = s.collider->WorldShape();
  s.bounds = s.shape.Bounds();
  const bool valid = Finite(s.bounds.min) && Finite(s.bounds.max) && Finite(s.shape.center);
  if (!valid && s.valid) {
    engine_.GetLog().Warning("Collider on \"" + s.collider->Object().Name() +
                             "\" has a shape that is not a number (size, radius or scale); it collides with nothing");
  }
  s.valid = valid;
  // An unusable shape sits far away with no extent, so that no query reaches it.
  if (!valid) s.bounds = {Vec3(kFarAway), Vec3(kFarAway)};
}

void World::Refresh(ColliderSlot& s, unsigned transformVersion) {
  const Vec3 before = (s.bounds.min + s.bounds.max) * 0.5f;
  Measure(s);
  // A collider that moves gets room to move in; one that only changed its size stays tight.
  const bool moved = transformVersion != s.transformVersion;
  Vec3 step = (s.bounds.min + s.bounds.max) * 0.5f - before;
  if (!moved || !Finite(step) || glm::dot(step, step) > kLongestStepAhead * kLongestStepAhead) step = Vec3(0);
  tree_.Update(s.leaf, s.bounds, moved ? kMovingMargin : 0.0f, step * kStepsAhead);
  s.transformVersion = transformVersion;
  s.shapeVersion = s.collider->shapeVersion_;
}

void World::Sync() {
  const unsigned version = engine_.TransformVersion();
  if (version != syncedVersion_ || shapesChanged_) {
    // Only the colliders under the transforms that changed can have moved, unless too many
    // changed to be listed or a shape changed: then every collider is looked at.
    const bool listed = engine_.TakeTouchedTransforms(touched_);
    // Walking the moved subtrees pays while they hold fewer objects than there are colliders;
    // past that (a soldier's whole rig moved), looking at every collider costs less.
    int walkBudget = static_cast<int>(slots_.size() - freeSlots_.size());
    bool walked = listed && !shapesChanged_;
    if (walked) {
      scratchSlots_.clear();
      NewCollectPass();
      for (SlotId id : touched_)
        if (GameObject* object = ResolveObject(&engine_, id)) {
          if (!CollectSlots(*object, scratchSlots_, walkBudget)) {
            walked = false;
            break;
          }
        }
    }
    if (walked) {
      for (int slot : scratchSlots_) {
        ColliderSlot& s = slots_[slot];
        const unsigned v = s.collider->GetTransform().Version();
        if (v != s.transformVersion) Refresh(s, v);
      }
    } else {
      for (ColliderSlot& s : slots_) {
        if (s.collider == nullptr) continue;
        const unsigned v = s.collider->GetTransform().Version();
        if (v != s.transformVersion || s.shapeVersion != s.collider->shapeVersion_) Refresh(s, v);
      }
    }
    syncedVersion_ = version;
    shapesChanged_ = false;
  }
  // Many new colliders (a scene load, a wave of spawns): rebuild the tree for fast queries.
  if (tree_.InsertsSinceRebuild() >= std::max(64, tree_.LeafCount() / 4)) tree_.Rebuild();
}

void World::NewCollectPass() {
  if (++collectPass_ != 0) return;
  std::fill(collectedInPass_.begin(), collectedInPass_.end(), 0u);  // 0 marks an object never walked
  collectPass_ = 1;
}

bool World::CollectSlots(GameObject& object, std::vector<int>& out, int& budget) {
  // Many transforms of one hierarchy move together (an animated body): a subtree already
  // walked in this pass is not walked again from each of its moved ancestors.
  const std::uint32_t index = object.Id().index;
  if (index >= collectedInPass_.size()) collectedInPass_.resize(index + 1, 0);
  if (collectedInPass_[index] == collectPass_) return true;
  collectedInPass_[index] = collectPass_;
  if (!object.ActiveInHierarchy()) return true;
  if (--budget < 0) return false;
  for (const auto& c : object.Components()) {
    const SlotId id = c->Id();
    if (id.index < slotOfComponent_.size() && slotOfComponent_[id.index].id == id)
      out.push_back(slotOfComponent_[id.index].slot);
  }
  const Transform& t = object.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i)
    if (Transform* child = t.Child(i))
      if (!CollectSlots(child->Object(), out, budget)) return false;
  return true;
}

void World::Moved(GameObject& object, unsigned versionBefore) {
  // Only when nothing else changed since the last sync can the rest be taken as synced.
  if (versionBefore != syncedVersion_ || shapesChanged_) return;
  scratchSlots_.clear();
  NewCollectPass();
  int unlimited = std::numeric_limits<int>::max();
  CollectSlots(object, scratchSlots_, unlimited);
  for (int slot : scratchSlots_) {
    ColliderSlot& s = slots_[slot];
    Refresh(s, s.collider->GetTransform().Version());
  }
  syncedVersion_ = engine_.TransformVersion();
}

void World::RefreshBodies(GameObject& object) {
  for (Collider* c : object.GetComponentsInChildren<Collider>(true))
    if (c->slot_ >= 0) slots_[c->slot_].body = BodyFor(*c);
}

bool World::Raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask, QueryTriggers triggers,
                    RaycastHit& hit) const {
  bool found = false;
  tree_.CastRay(ray, maxDistance, [&](std::uint32_t index, float& reach) {
    const ColliderSlot& s = slots_[index];
    if (!s.valid) return true;
    // The cached shape first: the collider and its object are read only for a nearer hit.
    RayHit h;
    if (!RayShape(ray, reach, s.shape, h) || (found && !(h.distance < hit.distance))) return true;
    const Collider& c = *s.collider;
    if (!InMask(layerMask, c.Object().Layer())) return true;
    if (triggers == QueryTriggers::Ignore && c.IsTrigger()) return true;
    found = true;
    hit.distance = h.distance;
    hit.normal = h.normal;
    hit.point = ray.origin + ray.direction * h.distance;
    hit.collider = s.collider;
    reach = h.distance;
    return true;
  });
  return found;
}

void World::RaycastAll(const Ray& ray, float maxDistance, std::uint32_t layerMask, QueryTriggers triggers,
                       std::vector<RaycastHit>& hits) const {
  std::vector<std::pair<RaycastHit, int>> found;
  tree_.CastRay(ray, maxDistance, [&](std::uint32_t index, float&) {
    const ColliderSlot& s = slots_[index];
    if (!s.valid) return true;
    const Collider& c = *s.collider;
    if (!InMask(layerMask, c.Object().Layer())) return true;
    if (triggers == QueryTriggers::Ignore && c.IsTrigger()) return true;
    RayHit h;
    if (RayShape(ray, maxDistance, s.shape, h))
      found.push_back({RaycastHit{ray.origin + ray.direction * h.distance, h.normal, h.distance, s.collider},
                       static_cast<int>(index)});
    return true;
  });
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first.distance != b.first.distance ? a.first.distance < b.first.distance : a.second < b.second;
  });
  hits.clear();
  for (const auto& f : found) hits.push_back(f.first);
}

void World::Candidates(const Aabb& box, std::vector<int>& out) const {
  out.clear();
  tree_.Query(box, [&](std::uint32_t index) {
    if (slots_[index].valid && slots_[index].bounds.Overlaps(box)) out.push_back(static_cast<int>(index));
    return true;
  });
  std::sort(out.begin(), out.end());
}

void World::AddBody(Rigidbody& body) {
  if (std::find(bodies_.begin(), bodies_.end(), &body) == bodies_.end()) bodies_.push_back(&body);
  RefreshBodies(body.Object());
}

void World::RemoveBody(Rigidbody& body) {
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &body), bodies_.end());
  for (ColliderSlot& s : slots_)
    if (s.body == &body) s.body = nullptr;
  RefreshBodies(body.Object());
}

void World::UpdateTriggers() {
  scratchPairs_.clear();
  for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
    const ColliderSlot& s = slots_[i];
    if (s.collider == nullptr || !s.valid || !(s.controller || s.body != nullptr)) continue;
    const std::uint32_t meets = triggerLayers_[static_cast<std::size_t>(s.collider->Object().Layer())];
    tree_.Query(s.bounds, [&](std::uint32_t j) {
      const ColliderSlot& o = slots_[j];
      if (static_cast<int>(j) == i || !o.valid) return true;
      const bool sTrigger = s.collider->IsTrigger(), oTrigger = o.collider->IsTrigger();
      if (!sTrigger && !oTrigger) return true;
      if (!InMask(meets, o.collider->Object().Layer())) return true;
      if (&s.collider->Object() == &o.collider->Object()) return true;
      if (s.body != nullptr && s.body == o.body) return true;
      const bool oMover = o.controller || o.body != nullptr;
      if (oMover && static_cast<int>(j) < i) return true;  // a pair of movers is found from its lower slot
      if (!s.bounds.Overlaps(o.bounds) || !ShapesOverlap(s.shape, o.shape)) return true;
      Pair p;
      if (sTrigger && oTrigger) {
        p = s.id.index < o.id.index ? Pair{s.id, o.id} : Pair{o.id, s.id};
      } else {
        p = oTrigger ? Pair{o.id, s.id} : Pair{s.id, o.id};
      }
      scratchPairs_.push_back(p);
      return true;
    });
  }
  std::sort(scratchPairs_.begin(), scratchPairs_.end());
  scratchPairs_.erase(std::unique(scratchPairs_.begin(), scratchPairs_.end()), scratchPairs_.end());

  std::vector<Pair> entered, left;
  std::set_difference(scratchPairs_.begin(), scratchPairs_.end(), pairs_.begin(), pairs_.end(),
                      std::back_inserter(entered));
  std::set_difference(pairs_.begin(), pairs_.end(), scratchPairs_.begin(), scratchPairs_.end(),
                      std::back_inserter(left));
  pairs_.swap(scratchPairs_);
  for (const Pair& p : left) DispatchExit(p);
  for (const Pair& p : entered) DispatchEnter(p);
}

void World::SetLayersTrigger(int a, int b, bool meet) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  const auto set = [meet](std::uint32_t& mask, int layer) {
    if (meet) mask |= 1u << layer;
    else mask &= ~(1u << layer);
  };
  set(triggerLayers_[static_cast<std::size_t>(a)], b);
  set(triggerLayers_[static_cast<std::size_t>(b)], a);
}

bool World::LayersTrigger(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return true;
  return InMask(triggerLayers_[static_cast<std::size_t>(a)], b);
}

bool World::Current(const Pair& p) const { return std::binary_search(pairs_.begin(), pairs_.end(), p); }

void World::DispatchEnter(const Pair& p) {
  auto* a = dynamic_cast<Collider*>(engine_.ResolveComponent(p.trigger));
  auto* b = dynamic_cast<Collider*>(engine_.ResolveComponent(p.other));
  if (a == nullptr || b == nullptr) return;
  // A callback may end the pair (by disabling or destroying either side); the rest then hear
  // nothing of an enter whose exit has already been told.
  ForEachComponent(engine_, a->Object(), [&](Component& c) {
    if (Current(p)) c.OnTriggerEnter(*b);
  });
  if (!Current(p)) return;
  ForEachComponent(engine_, b->Object(), [&](Component& c) {
    if (Current(p)) c.OnTriggerEnter(*a);
  });
}

void World::DispatchExit(const Pair& p) {
  auto* a = dynamic_cast<Collider*>(engine_.ResolveComponent(p.trigger));
  auto* b = dynamic_cast<Collider*>(engine_.ResolveComponent(p.other));
  if (a == nullptr || b == nullptr) return;
  ForEachComponent(engine_, a->Object(), [&](Component& c) {
    if (engine_.ResolveComponent(p.other) != nullptr) c.OnTriggerExit(*b);
  });
  if (engine_.ResolveComponent(p.trigger) == nullptr) return;
  ForEachComponent(engine_, b->Object(), [&](Component& c) {
    if (engine_.ResolveComponent(p.trigger) != nullptr) c.OnTriggerExit(*a);
  });
}

}  // namespace engine::physics
