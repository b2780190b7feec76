/*
 * Keeps the scene hierarchy and computes world poses from it on demand. Only local values are
 * stored: reading a world value walks the parent links up to the root, and writing one converts it
 * into the parent's space first. Objects are linked by slot id and resolved through the engine,
 * which also holds the list of roots. Pose setters and Attach end in Touch, which gives the
 * transform a new version and lists it with the engine as changed.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/math/mathf.h"

namespace engine {

namespace {
// An axis scaled to zero cannot be undone; it yields 0 here instead of infinity or NaN, which
// would spread to the children's poses.
float SafeDivide(float a, float b) { return b == 0.0f ? 0.0f : a / b; }
Vec3 SafeDivide(Vec3 a, Vec3 b) { return {SafeDivide(a.x, b.x), SafeDivide(a.y, b.y), SafeDivide(a.z, b.z)}; }
}  // namespace

void Transform::Touch() {
  Engine& engine = owner_->GetEngine();
  localVersion_ = engine.NextTransformVersion();
  // The version moves on every change, but the object is listed once per round of the engine,
  // however often it is touched.
  if (touchRound_ == engine.touchRound_) return;
  touchRound_ = engine.touchRound_;
  if (engine.touched_.size() < Engine::kMostTouched) {
    engine.touched_.push_back(owner_->Id());
  } else {
    // A full list only sets the flag, so a reader of touched_ has to check it too: the list is
    // then incomplete.
    engine.touchedOverflow_ = true;
  }
}

Transform* Transform::Parent() const {
  GameObject* p = owner_->GetEngine().ResolveObject(parent_);
  return p != nullptr ? &p->GetTransform() : nullptr;
}

Transform* Transform::Child(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  GameObject* c = owner_->GetEngine().ResolveObject(children_[static_cast<std::size_t>(index)]);
  return c != nullptr ? &c->GetTransform() : nullptr;
}

// Unlinks both sides but does not call Touch; SetParent follows it with Attach, which does.
void Transform::Detach() {
  Engine& engine = owner_->GetEngine();
  if (Transform* p = Parent()) {
    auto it = std::find(p->children_.begin(), p->children_.end(), owner_->Id());
    if (it != p->children_.end()) p->children_.erase(it);
  } else {
    engine.RemoveRoot(owner_->Id());
  }
  parent_ = {};
}

void Transform::Attach(Transform* parent) {
  if (parent != nullptr) {
    parent->children_.push_back(owner_->Id());
    parent_ = parent->owner_->Id();
  } else {
    owner_->GetEngine().roots_.push_back(owner_->Id());
    parent_ = {};
  }
  Touch();
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t != nullptr; t = t->Parent())
    if (t == &ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == Parent()) return;
  Log& log = owner_->GetEngine().GetLog();
  if (parent != nullptr && &parent->owner_->GetEngine() != &owner_->GetEngine()) {
    log.Error("SetParent: \"" + owner_->Name() + "\" cannot join an object of another engine instance");
    return;
  }
  // IsChildOf starts at the transform itself, so this one test refuses both a self-parent and a
  // cycle, which would make the walks to the root endless.
  if (parent != nullptr && parent->IsChildOf(*this)) {
    log.Error("SetParent: \"" + owner_->Name() + "\" cannot become a child of itself or of its own descendant");
    return;
  }
  if (owner_->dying_) return;
  // The world pose is read before Detach, because these values depend on the old parent.
  const Vec3 position = Position();
  const Quat rotation = Rotation();
  const Vec3 scale = LossyScale();
  Detach();
  Attach(parent);
  // These writes skip the setters since Attach has just called Touch. World scale 6 under a parent
  // of scale 2 becomes local scale 3.
  if (keepWorld) {
    const Transform* p = Parent();
    localRotation_ = p != nullptr ? glm::inverse(p->Rotation()) * rotation : rotation;
    localPosition_ = p != nullptr ? p->InverseTransformPoint(position) : position;
    localScale_ = p != nullptr ? SafeDivide(scale, p->LossyScale()) : scale;
  }
  owner_->RefreshActiveInHierarchy(owner_->ParentActive());
}

// Takes the path one name at a time: "a/b" finds child a, then b below it. The first child with a
// matching name is final; a same-named sibling is not tried when the rest of the path fails.
Transform* Transform::Find(std::string_view nameOrPath) const {
  const Transform* current = this;
  while (current != nullptr) {
    const std::size_t slash = nameOrPath.find('/');
    const std::string_view name = nameOrPath.substr(0, slash);
    const Transform* next = nullptr;
    for (int i = 0; i < current->ChildCount() && next == nullptr; ++i)
      if (Transform* c = current->Child(i); c != nullptr && c->owner_->Name() == name) next = c;
    if (next == nullptr || slash == std::string_view::npos) return const_cast<Transform*>(next);
    current = next;
    nameOrPath.remove_prefix(slash + 1);
  }
  return nullptr;
}

Transform* Transform::FindDeep(std::string_view name) const {
  for (int i = 0; i < ChildCount(); ++i) {
    Transform* c = Child(i);
    if (c == nullptr) continue;
    if (c->owner_->Name() == name) return c;
    if (Transform* found = c->FindDeep(name)) return found;
  }
  return nullptr;
}

Transform* Transform::Root() {
  Transform* t = this;
  while (Transform* p = t->Parent()) t = p;
  return t;
}

int Transform::SiblingIndex() const {
  const std::vector<SlotId>* list = nullptr;
  if (const Transform* p = Parent()) {
    list = &p->children_;
  } else {
    list = &owner_->GetEngine().roots_;
  }
  auto it = std::find(list->begin(), list->end(), owner_->Id());
  return it == list->end() ? -1 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
  std::vector<SlotId>& list = Parent() != nullptr ? Parent()->children_ : owner_->GetEngine().roots_;
  auto it = std::find(list.begin(), list.end(), owner_->Id());
  if (it == list.end()) return;
  list.erase(it);
  // Clamped after the removal: of 4 siblings 3 remain, so index 9 becomes 3 and puts the object
  // last.
  const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), owner_->Id());
}

// --- pose ---

Vec3 Transform::LocalEulerAngles() const { return math::EulerAngles(localRotation_); }
void Transform::SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(math::Euler(degrees)); }

Vec3 Transform::Position() const {
  const Transform* p = Parent();
  return p != nullptr ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 position) {
  const Transform* p = Parent();
  localPosition_ = p != nullptr ? p->InverseTransformPoint(position) : position;
  Touch();
}

Quat Transform::Rotation() const {
  const Transform* p = Parent();
  return p != nullptr ? p->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quat q) {
  const Transform* p = Parent();
  localRotation_ = glm::normalize(p != nullptr ? glm::inverse(p->Rotation()) * q : q);
  Touch();
}

Vec3 Transform::EulerAngles() const { return math::EulerAngles(Rotation()); }
void Transform::SetEulerAngles(Vec3 degrees) { SetRotation(math::Euler(degrees)); }

// Multiplies scales axis by axis and ignores rotations between levels, so under a rotated,
// unevenly scaled parent it is only an approximation.
Vec3 Transform::LossyScale() const {
  const Transform* p = Parent();
  return p != nullptr ? p->LossyScale() * localScale_ : localScale_;
}

void Transform::SetPositionAndRotation(Vec3 position, Quat rotation) {
  SetRotation(rotation);
  SetPosition(position);
}

Vec3 Transform::Forward() const { return Rotation() * Vec3(0, 0, 1); }
Vec3 Transform::Right() const { return Rotation() * Vec3(1, 0, 0); }
Vec3 Transform::Up() const { return Rotation() * Vec3(0, 1, 0); }

void Transform::Translate(Vec3 delta, bool worldSpace) {
  SetPosition(Position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(Vec3 eulerDegrees, bool worldSpace) {
  // Multiplying on the left turns about world axes, on the right about the object's own.
  const Quat r = math::Euler(eulerDegrees);
  if (worldSpace) {
    SetRotation(r * Rotation());
  } else {
    SetLocalRotation(localRotation_ * r);
  }
}

void Transform::LookAt(Vec3 worldTarget, Vec3 up) {
  const Vec3 forward = worldTarget - Position();
  if (glm::dot(forward, forward) == 0.0f) return;
  SetRotation(math::LookRotation(forward, up));
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  // Scale first, then rotation, then offset: local x 1 with scale 2 and position 5 lands at 7 when
  // unrotated.
  const Vec3 inParent = localPosition_ + localRotation_ * (localScale_ * local);
  const Transform* p = Parent();
  return p != nullptr ? p->TransformPoint(inParent) : inParent;
}

Transform::WorldPose Transform::PoseOf(Vec3 local) const {
  constexpr int kMostDepth = 64;
  const Transform* chain[kMostDepth];  // this transform first, the root last
  int depth = 0;
  for (const Transform* t = this; t != nullptr; t = t->Parent()) {
    // Deeper hierarchies take the separate recursive walks, with the same result.
    if (depth == kMostDepth) return {TransformPoint(local), Rotation(), LossyScale()};
    chain[depth++] = t;
  }
  // Rotation and scale multiply from the root down, as the recursion does; the point goes from
  // this transform up. Float products depend on grouping, so another order would break exact
  // equality.
  WorldPose pose{local, chain[depth - 1]->localRotation_, chain[depth - 1]->localScale_};
  for (int i = depth - 2; i >= 0; --i) {
    pose.rotation = pose.rotation * chain[i]->localRotation_;
    pose.lossyScale = pose.lossyScale * chain[i]->localScale_;
  }
  for (int i = 0; i < depth; ++i) {
    const Transform& t = *chain[i];
    pose.point = t.localPosition_ + t.localRotation_ * (t.localScale_ * pose.point);
  }
  return pose;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  const Transform* p = Parent();
  // Undoes the outermost parent first, the reverse order of TransformPoint.
  const Vec3 inParent = p != nullptr ? p->InverseTransformPoint(world) : world;
  return SafeDivide(glm::inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vec3 Transform::TransformDirection(Vec3 local) const { return Rotation() * local; }
Vec3 Transform::InverseTransformDirection(Vec3 world) const { return glm::inverse(Rotation()) * world; }

// The newest version along the chain. Attach touches, so a change of parent shows as well.
unsigned Transform::Version() const {
  unsigned v = localVersion_;
  for (const Transform* p = Parent(); p != nullptr; p = p->Parent()) v = std::max(v, p->localVersion_);
  return v;
}

}  // namespace engine
