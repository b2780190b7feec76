// The engine's object table: creation, lookup, destruction.
#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/invocations.h"
#include "engine/core/routine_scheduler.h"

namespace engine {

// Keeps the engine and the slot id rather than the pointer; a null object leaves both at their
// defaults.
ObjectRef::ObjectRef(GameObject* object) {
  if (object != nullptr) {
    engine_ = &object->GetEngine();
    id_ = object->Id();
  }
}

GameObject* ResolveObject(const Engine* engine, SlotId id) {
  return engine != nullptr ? engine->ResolveObject(id) : nullptr;
}

Component* ResolveComponent(const Engine* engine, SlotId id) {
  return engine != nullptr ? engine->ResolveComponent(id) : nullptr;
}

// Gives a borrowed pointer, or null once the id is no longer held. The destruction code below
// carries ids across callbacks and resolves them again for this reason.
GameObject* Engine::ResolveObject(SlotId id) const {
  const std::unique_ptr<GameObject>* object = objects_.Find(id);
  return object != nullptr ? object->get() : nullptr;
}

Component* Engine::ResolveComponent(SlotId id) const {
  Component* const* component = components_.Find(id);
  return component != nullptr ? *component : nullptr;
}

GameObject* Engine::NewObject(std::string name, Transform* parent) {
  // The slot comes first because the object is constructed with its own id.
  const std::uint32_t index = objects_.Acquire();
  objects_[index].reset(new GameObject(*this, objects_.IdOf(index), std::move(name)));
  GameObject* object = objects_[index].get();
  if (parent != nullptr && &parent->Object().GetEngine() != this) {
    log_.Error("CreateObject: the parent belongs to another engine instance; created at the root");
    parent = nullptr;
  }
  object->transform_.Attach(parent);
  // Worked out after Attach, so that it reflects the parent just set.
  object->activeInHierarchy_ = object->ParentActive();
  return object;
}

GameObject* Engine::CreateObject(std::string name, Transform* parent) { return NewObject(std::move(name), parent); }

// The table stores a plain pointer; the component is owned by its object's `components_` list.
SlotId Engine::AllocComponent(Component* component) {
  const std::uint32_t index = components_.Acquire();
  components_[index] = component;
  return components_.IdOf(index);
}

void Engine::ReleaseComponentSlot(SlotId id) {
  // An id that no longer resolves is ignored, so a second release of the same id does nothing.
  if (ResolveComponent(id) == nullptr) return;
  components_[id.index] = nullptr;
  components_.Release(id.index);
}

void Engine::RegisterComponent(GameObject& owner, Component& c, std::uint32_t phases) {
  c.engine_ = this;
  c.object_ = &owner;
  c.kind_ = &kinds_.Of(c);
  c.phases_ = phases;
  c.id_ = AllocComponent(&c);
  // Comes last, when the engine, owner, phases and id that it may need are all set.
  OnComponentActivityChanged(c);
}

void Engine::RemoveRoot(SlotId id) {
  auto it = std::find(roots_.begin(), roots_.end(), id);
  // Erasing keeps the other roots in order, and that is the order in which Roots and FindObject go
  // through them.
  if (it != roots_.end()) roots_.erase(it);
}

// --- destruction ---

void Engine::Destroy(GameObject* object, float delaySeconds) {
  if (object == nullptr || object->engine_ != this || object->dying_) return;
  if (delaySeconds > 0) {
    // Does not set `destroyRequested_`, so an undelayed request can still overtake this one. When
    // the entry then falls due, its id resolves to null and Destroy ignores it.
    delayedDestroy_.push_back({object->id_, {}, time_.time + SecondsFromFloat(delaySeconds)});
    return;
  }
  if (object->destroyRequested_) return;
  // Keeps the object from being queued twice before the flush.
  object->destroyRequested_ = true;
  pendingDestroyObjects_.push_back(object->id_);
}

void Engine::Destroy(Component* component, float delaySeconds) {
  if (component == nullptr || component->engine_ != this || component->destroying_) return;
  if (delaySeconds > 0) {
    delayedDestroy_.push_back({{}, component->id_, time_.time + SecondsFromFloat(delaySeconds)});
    return;
  }
  if (component->destroyRequested_) return;
  component->destroyRequested_ = true;
  pendingDestroyComponents_.push_back(component->id_);
}

// Skips the queue: the callbacks run and the object is freed before this returns, so the caller's
// pointer must not be used afterwards.
void Engine::DestroyImmediate(GameObject* object) {
  if (object != nullptr && object->engine_ == this) DestroyObjectNow(*object);
}

void Engine::DestroyImmediate(Component* component) {
  if (component != nullptr && component->engine_ == this) DestroyComponentNow(*component);
}

void Engine::FlushDestruction() {
  if (!delayedDestroy_.empty()) {
    const double now = time_.time + Time::kDueTolerance;
    // Compacts in place: `kept` never passes `i`, so no unread entry is overwritten. With due
    // times 5, 9, 6 and now 7, the 9 moves to index 0 and the list shrinks to one. The due entries
    // go to the pending queues, which the rounds below empty.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < delayedDestroy_.size(); ++i) {
      const DelayedDestroy d = delayedDestroy_[i];
      if (d.dueTime > now) {
        delayedDestroy_[kept++] = d;
      } else if (d.object) {
        Destroy(ResolveObject(d.object));
      } else {
        Destroy(ResolveComponent(d.component));
      }
    }
    delayedDestroy_.resize(kept);
  }
  // OnDestroy may ask for more destruction; it is honoured in this flush, a bounded number of
  // rounds deep, and the rest in the next frame's.
  for (int round = 0; round < 8; ++round) {
    if (pendingDestroyComponents_.empty() && pendingDestroyObjects_.empty()) break;
    // The swap leaves the pending list free to take new requests while this batch is walked. A
    // component requested during the batch waits for the next round; an object requested now is
    // still taken in this one.
    destroyScratch_.swap(pendingDestroyComponents_);
    for (SlotId id : destroyScratch_)
      if (Component* c = ResolveComponent(id)) DestroyComponentNow(*c);
    // Must be empty before the next swap, which would otherwise put these component ids into the
    // object queue.
    destroyScratch_.clear();
    destroyScratch_.swap(pendingDestroyObjects_);
    for (SlotId id : destroyScratch_)
      if (GameObject* o = ResolveObject(id)) DestroyObjectNow(*o);
    destroyScratch_.clear();
  }
}

namespace {
// Lists a parent before its children.
void CollectTree(const Engine& engine, GameObject& root, std::vector<SlotId>& out) {
  out.push_back(root.Id());
  for (SlotId child : root.GetTransform().ChildIds())
    if (GameObject* c = engine.ResolveObject(child)) CollectTree(engine, *c, out);
}

}  // namespace

// Works in passes over the whole tree: collect, disable, OnDestroy, module hooks, release. The
// lists hold ids because a callback in one pass may free objects that a later pass would visit.
void Engine::DestroyObjectNow(GameObject& root) {
  if (root.dying_) return;
  const SlotId rootId = root.id_;
  std::vector<SlotId> tree;
  CollectTree(*this, root, tree);
  std::vector<SlotId> components;
  for (SlotId id : tree) {
    GameObject* o = ResolveObject(id);
    if (o == nullptr) continue;
    // From here on, Destroy and DestroyObjectNow return at once for this object, so an OnDestroy
    // that asks for it again does not start over.
    o->dying_ = true;
    for (SlotId c : o->ComponentIds()) components.push_back(c);
  }
  // Every component of the tree is disabled first, then every one is told it goes.
  for (SlotId id : components) {
    Component* c = ResolveComponent(id);
    if (c == nullptr || c->destroying_) continue;
    // Makes Destroy and DestroyComponentNow ignore the component, so a callback cannot remove it
    // singly while the tree is going down.
    c->destroying_ = true;
    routines_->StopAll(*c);
    OnComponentActivityChanged(*c);
  }
  // A component whose `awoken_` is not set gets no OnDestroy.
  for (SlotId id : components)
    if (Component* c = ResolveComponent(id); c != nullptr && c->awoken_) {
      c->awoken_ = false;  // OnDestroy once
      c->OnDestroy();
    }
  // The objects are still in the table here, so a module can look them up by id.
  for (SlotId id : tree)
    if (GameObject* o = ResolveObject(id))
      for (Module* m : moduleOrder_) m->OnObjectDestroyed(*o);

  // An OnDestroy may have destroyed an ancestor of this root; that nested call releases this tree
  // too, and `root` would then dangle.
  GameObject* again = ResolveObject(rootId);
  if (again == nullptr) return;
  // Only the top of the tree is detached here; ReleaseObject unlinks the descendants as it goes.
  again->transform_.Detach();
  ReleaseObject(*again);
}

void Engine::ReleaseObject(GameObject& object) {
  // Children made during the OnDestroy calls were not told yet: they go the full way.
  std::vector<SlotId>& children = object.transform_.children_;
  while (!children.empty()) {
    const SlotId id = children.back();
    // Popped before the lookup, so the loop moves on even when the id no longer resolves.
    children.pop_back();
    GameObject* child = ResolveObject(id);
    if (child == nullptr) continue;
    child->transform_.parent_ = {};
    if (child->dying_) {
      ReleaseObject(*child);
    } else {
      DestroyObjectNow(*child);
    }
  }
  for (const auto& c : object.components_) {
    // Repeated because OnDestroy has run since the first StopAll.
    routines_->StopAll(*c);
    RemoveFromPhases(*c);
    ReleaseComponentSlot(c->id_);
  }
  const SlotId id = object.id_;
  // Taken out of the table before its destructor runs, so nothing can reach the half-destroyed
  // object through this id.
  std::unique_ptr<GameObject> doomed = std::move(objects_[id.index]);
  objects_.Release(id.index);
  doomed.reset();
}

void Engine::DestroyComponentNow(Component& c) {
  if (c.destroying_) return;
  const SlotId id = c.id_;
  c.destroying_ = true;
  routines_->StopAll(c);
  OnComponentActivityChanged(c);
  // Asked by id, since `c` may already be freed and must not be read.
  if (ResolveComponent(id) == nullptr) return;
  if (c.awoken_) {
    c.awoken_ = false;
    c.OnDestroy();
    if (ResolveComponent(id) == nullptr) return;  // OnDestroy took the whole object down
  }
  routines_->StopAll(c);
  RemoveFromPhases(c);
  ReleaseComponentSlot(id);
  auto& owned = c.object_->components_;
  // Searched only after the callbacks, since a change they make to the list would invalidate an
  // iterator taken earlier.
  auto it = std::find_if(owned.begin(), owned.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != owned.end()) {
    // Moved out before the erase, so the destructor runs when the list no longer has the
    // component.
    std::unique_ptr<Component> doomed = std::move(*it);
    owned.erase(it);
    doomed.reset();
  }
}

void Engine::KeepAcrossLoads(GameObject* object) {
  if (object == nullptr || object->engine_ != this) return;
  // A nested object becomes a root first, so the flag sits at the top of its own tree.
  if (object->transform_.Parent() != nullptr) object->transform_.SetParent(nullptr, true);
  object->keepAcrossLoads_ = true;
}

// --- lookup ---

std::vector<GameObject*> Engine::Roots() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (SlotId id : roots_)
    if (GameObject* o = ResolveObject(id)) out.push_back(o);
  return out;
}

namespace {
// Searches depth first: an object is matched before its descendants, and an inactive one hides its
// whole subtree.
GameObject* FindActiveByName(const Engine& engine, GameObject& object, std::string_view name) {
  if (!object.ActiveInHierarchy()) return nullptr;
  if (object.Name() == name) return &object;
  for (SlotId child : object.GetTransform().ChildIds())
    if (GameObject* c = engine.ResolveObject(child))
      if (GameObject* found = FindActiveByName(engine, *c, name)) return found;
  return nullptr;
}

void CollectTagged(const Engine& engine, GameObject& object, std::string_view tag, std::vector<GameObject*>& out) {
  // Ends the walk at an inactive object, so tagged objects below it are left out too.
  if (!object.ActiveInHierarchy()) return;
  if (object.CompareTag(tag)) out.push_back(&object);
  for (SlotId child : object.GetTransform().ChildIds())
    if (GameObject* c = engine.ResolveObject(child)) CollectTagged(engine, *c, tag, out);
}
}  // namespace

GameObject* Engine::FindObject(std::string_view nameOrPath) const {
  const std::size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    // "A/B/C" splits into the root name "A" and the path "B/C" below it. A name without a slash is
    // searched at any depth instead.
    const std::string_view rootName = nameOrPath.substr(0, slash);
    for (GameObject* root : Roots()) {
      // Several roots may share the name; each active one is tried until the rest of the path
      // leads to an active object.
      if (root->Name() != rootName || !root->ActiveInHierarchy()) continue;
      if (Transform* t = root->GetTransform().Find(nameOrPath.substr(slash + 1));
          t != nullptr && t->Object().ActiveInHierarchy())
        return &t->Object();
    }
    return nullptr;
  }
  for (GameObject* root : Roots())
    if (GameObject* found = FindActiveByName(*this, *root, nameOrPath)) return found;
  return nullptr;
}

std::vector<GameObject*> Engine::FindObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (GameObject* root : Roots()) CollectTagged(*this, *root, tag, out);
  return out;
}

std::size_t Engine::ObjectCount() const { return objects_.Live(); }

bool Engine::TakeTouchedTransforms(std::vector<SlotId>& out) {
  // Hands over the list and takes the caller's vector in exchange, whose old contents are then
  // cleared. A false result means the list overflowed and cannot be relied on to name every
  // touched transform.
  out.swap(touched_);
  touched_.clear();
  const bool complete = !touchedOverflow_;
  touchedOverflow_ = false;
  if (++touchRound_ == 0) ++touchRound_;  // 0 is the mark of a transform never listed
  return complete;
}

}  // namespace engine
