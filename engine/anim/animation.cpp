/*
 * Plays clips on a hierarchy of objects: named states hold a time, a weight and a layer, and a
 * frame advances the enabled ones, blends them into one pose and writes it to the bones. Tick and
 * Sample both run through Pose, which first renews two caches if they are stale: the bindings,
 * saying which track drives which bone, and the plan built on them, which orders the states by
 * layer. Methods that change clips or bones just raise bonesDirty_ or planDirty_. States that
 * reach their end are flagged on the way and stopped by Tick after the pose is written.
 */
#include "engine/anim/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_system.h"
#include "engine/core/engine.h"
#include "engine/core/reflect.h"

namespace engine {
namespace {

float ClampToClip(float time, float length) { return std::isfinite(time) ? std::clamp(time, 0.0f, length) : 0.0f; }

// Wraps a looping time into [0, length).
float Repeat(float time, float length) {
  if (time >= 0 && time < length) return time;  // what the division below gives, without it
  if (!(length > 0)) return 0;
  // Floor makes negative times wrap forwards: -0.25 in a clip of length 1 gives -0.25 + 1 = 0.75.
  float t = time - std::floor(time / length) * length;
  if (!(t < length) || t < 0) t = 0;  // rounding at the very end, or a non-finite input
  return t;
}

}  // namespace

// The states are cloned, so the two objects play independently. Bones, pose and system slot are
// not taken over, as they belong to the other object.
Animation::Animation(const Animation& other)
    : Behaviour<Animation>(other),
      playAutomatically(other.playAutomatically),
      clip(other.clip),
      clipNames_(other.clipNames_) {
  states_.reserve(other.states_.size());
  for (const auto& s : other.states_) states_.push_back(std::unique_ptr<AnimationState>(new AnimationState(*s)));
}

Animation::~Animation() {
  if (systemSlot_ >= 0) GetEngine().Get<AnimationSystem>().Unregister(*this);
}

// --- states ---

AnimationState* Animation::AddClip(std::shared_ptr<const AnimationClip> c, std::string name) {
  if (c == nullptr) return nullptr;
  if (name.empty()) name = c->Name();
  auto state = std::unique_ptr<AnimationState>(new AnimationState(std::move(name), std::move(c)));
  AnimationState* raw = state.get();
  // A state with the same name is replaced in its place and destroyed, so pointers handed out for
  // it before go dead.
  auto it = std::find_if(states_.begin(), states_.end(), [&](const auto& s) { return s->Name() == raw->Name(); });
  if (it != states_.end()) {
    *it = std::move(state);
  } else {
    states_.push_back(std::move(state));
  }
  // The clip may name new bones, and after a replacement the number of states alone would not
  // reveal the change.
  bonesDirty_ = true;
  return raw;
}

bool Animation::RemoveClip(std::string_view name) {
  const auto removed = std::erase_if(states_, [&](const auto& s) { return s->Name() == name; });
  // The samples still point at the removed state's tracks and bindings and must be rebuilt before
  // the next evaluation; the other states' bindings stay valid.
  if (removed > 0) planDirty_ = true;
  return removed > 0;
}

AnimationState* Animation::State(std::string_view name) const {
  for (const auto& s : states_)
    if (s->Name() == name) return s.get();
  return nullptr;
}

// --- playback ---

void Animation::StartState(AnimationState& s) {
  // A state already running keeps its time, so playing it again does not restart it.
  if (!s.enabled) {
    s.enabled = true;
    // A stopped state starts at the beginning of its playing direction.
    if (s.speed < 0 && s.time <= 0) s.time = s.Length();
  }
  s.endsThisFrame_ = false;
}

void Animation::StopState(AnimationState& s) {
  s.enabled = false;
  s.time = 0;
  s.fading_ = false;
  s.stopWhenFaded_ = false;
  s.endsThisFrame_ = false;
}

bool Animation::Play(std::string_view name) {
  AnimationState* s = State(name);
  if (s == nullptr) return false;
  for (const auto& other : states_)
    if (other.get() != s && other->layer == s->layer && other->enabled) StopState(*other);
  StartState(*s);
  s->weight = 1;
  s->fading_ = false;
  return true;
}

bool Animation::Play() { return Play(clip); }

bool Animation::CrossFade(std::string_view name, float fadeLength) {
  // A zero, negative or non-finite length switches at once.
  if (!(fadeLength > 0) || !std::isfinite(fadeLength)) return Play(name);
  AnimationState* s = State(name);
  if (s == nullptr) return false;
  // Weight per second for a full change from 0 to 1: 0.25 seconds gives 4, and a state that starts
  // at weight 0.5 arrives after 0.125.
  const float rate = 1.0f / fadeLength;
  for (const auto& other : states_) {
    if (other.get() == s || other->layer != s->layer || !other->enabled) continue;
    other->fading_ = true;
    other->fadeTarget_ = 0;
    other->fadeRate_ = rate;
    other->stopWhenFaded_ = true;
  }
  // A state still fading out turns round from its present weight instead of jumping to 0.
  if (!s->enabled) s->weight = 0;
  StartState(*s);
  s->fading_ = true;
  s->fadeTarget_ = 1;
  s->fadeRate_ = rate;
  s->stopWhenFaded_ = false;
  return true;
}

bool Animation::Rewind(std::string_view name) {
  AnimationState* s = State(name);
  if (s == nullptr) return false;
  s->time = s->speed < 0 ? s->Length() : 0.0f;
  return true;
}

void Animation::Rewind() {
  for (const auto& s : states_) s->time = s->speed < 0 ? s->Length() : 0.0f;
}

bool Animation::Stop(std::string_view name) {
  AnimationState* s = State(name);
  if (s == nullptr) return false;
  StopState(*s);
  return true;
}

void Animation::Stop() {
  for (const auto& s : states_) StopState(*s);
}

bool Animation::IsPlaying(std::string_view name) const {
  const AnimationState* s = State(name);
  // A ClampForever state counts as playing while it holds its last pose, as running past the end
  // does not disable it.
  return s != nullptr && s->enabled;
}

bool Animation::IsPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled; });
}

// --- bones ---

int Animation::BoneIndex(std::string_view name) {
  // Finds the bone or appends it, so an index stays valid until RebindBones.
  for (std::size_t i = 0; i < bones_.size(); ++i)
    if (bones_[i].name == name) return static_cast<int>(i);
  Transform& root = GetTransform();
  Transform* t = root.Object().Name() == name ? &root : root.FindDeep(name);
  // A name that is not found gets an entry too, with an empty reference, so that tracks for it can
  // still be bound.
  Bone bone{std::string(name), t != nullptr ? ObjectRef(&t->Object()) : ObjectRef()};
  anim::BonePose rest;
  if (t != nullptr) {
    // The pose at this moment becomes the bone's rest pose.
    rest.rotation = t->LocalRotation();
    rest.position = t->LocalPosition();
  }
  bones_.push_back(std::move(bone));
  rest_.push_back(rest);
  return static_cast<int>(bones_.size()) - 1;
}

Transform* Animation::BoneTransform(std::size_t bone) const {
  GameObject* o = bones_[bone].object.Get();
  return o != nullptr ? &o->GetTransform() : nullptr;
}

void Animation::RebindBones() {
  // Bones that are still the same objects keep the rest pose they were found with.
  std::vector<Bone> old = std::move(bones_);
  std::vector<anim::BonePose> oldRest = std::move(rest_);
  bones_.clear();
  rest_.clear();
  for (std::size_t i = 0; i < old.size(); ++i) {
    // BoneIndex records the current pose as rest, which playing may already have changed; the same
    // living object therefore gets its old rest pose back below.
    const int b = BoneIndex(old[i].name);
    if (bones_[static_cast<std::size_t>(b)].object == old[i].object && old[i].object.Alive())
      rest_[static_cast<std::size_t>(b)] = oldRest[i];
  }
  bonesDirty_ = true;
}

bool Animation::MixingAllows(const AnimationState& s, std::size_t bone) const {
  if (s.mixing_.empty()) return true;
  const Transform* t = BoneTransform(bone);
  if (t == nullptr) return false;
  for (const AnimationState::MixingBone& m : s.mixing_) {
    const auto it = std::find_if(bones_.begin(), bones_.end(), [&](const Bone& b) { return b.name == m.name; });
    if (it == bones_.end()) continue;
    const Transform* top = BoneTransform(static_cast<std::size_t>(it - bones_.begin()));
    if (top == nullptr) continue;
    if (t == top || (m.recursive && t->IsChildOf(*top))) return true;
  }
  return false;
}

void Animation::BindState(AnimationState& s) {
  const std::vector<BoneTrack>& tracks = s.clip_->Tracks();
  s.bindings_.assign(bones_.size(), anim::BoneBinding{});
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    // BindIfNeeded has registered the bones by now, so this lookup adds none and b stays inside
    // bindings_. If two tracks name one bone, the later wins.
    const auto b = static_cast<std::size_t>(BoneIndex(tracks[i].bone));
    if (MixingAllows(s, b))
      s.bindings_[b] =
          anim::BoneBinding{static_cast<std::int32_t>(i), tracks[i].HasRotation(), tracks[i].HasPosition()};
  }
  s.boundMixingVersion_ = s.mixingVersion_;
}

void Animation::BindIfNeeded() {
  bool needed = bonesDirty_;
  for (const auto& s : states_) needed = needed || s->boundMixingVersion_ != s->mixingVersion_;
  if (!needed) return;
  // Every bone first, so that each state's table covers all of them.
  for (const auto& s : states_) {
    for (const BoneTrack& t : s->clip_->Tracks()) BoneIndex(t.bone);
    for (const AnimationState::MixingBone& m : s->mixing_) BoneIndex(m.name);
  }
  // A bone is written if at least one state, enabled or not, has a track bound to it; rotation and
  // position are kept apart.
  for (auto& r : rest_) r.writeRotation = r.writePosition = false;
  for (const auto& s : states_) {
    BindState(*s);
    for (std::size_t b = 0; b < bones_.size(); ++b) {
      rest_[b].writeRotation = rest_[b].writeRotation || s->bindings_[b].rotation;
      rest_[b].writePosition = rest_[b].writePosition || s->bindings_[b].position;
    }
  }
  pose_.resize(bones_.size());
  // Forgetting what was written forces the next pose out in full.
  written_.assign(bones_.size(), Written{});
  for (std::size_t b = 0; b < bones_.size(); ++b) written_[b].object = bones_[b].object.Id();
  bonesDirty_ = false;
  // Binding may have moved the tables that the samples point to.
  planDirty_ = true;
}

void Animation::BuildPlan() {
  order_.resize(states_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<std::uint32_t>(i);
  // Higher layers come first; the sort is stable, so states on one layer keep their order in
  // states_.
  std::stable_sort(order_.begin(), order_.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return states_[a]->layer > states_[b]->layer; });
  samples_.resize(states_.size());
  for (std::size_t k = 0; k < order_.size(); ++k) {
    AnimationState& s = *states_[order_[k]];
    samples_[k] = anim::StateSample{s.clip_->Tracks().data(), 0.0f, 0.0f, s.layer, s.bindings_.data()};
  }
  plan_.Build(samples_, rest_);
  planDirty_ = false;
}

// --- time and pose ---

void Animation::Advance(AnimationState& s, float deltaTime) {
  if (!std::isfinite(s.time)) s.time = 0;
  const float speed = std::isfinite(s.speed) ? s.speed : 0.0f;
  if (s.fading_) {
    const float step = s.fadeRate_ * deltaTime;
    // min and max stop exactly on the target, so the equality test below is reliable: 0.9 plus
    // 0.25 gives 1, not 1.15.
    s.weight =
        s.weight < s.fadeTarget_ ? std::min(s.weight + step, s.fadeTarget_) : std::max(s.weight - step, s.fadeTarget_);
    if (s.weight == s.fadeTarget_) {
      s.fading_ = false;
      if (s.fadeTarget_ <= 0 && s.stopWhenFaded_) s.endsThisFrame_ = true;
    }
  }
  s.time += speed * deltaTime;
  const float length = s.clip_->Length();
  switch (s.wrapMode) {
    case WrapMode::Loop: s.time = Repeat(s.time, length); break;
    case WrapMode::Once:
      // The end depends on the direction, and a state at speed 0 does not reach one. Time may
      // overshoot here; Pose clamps it, so the last frame shows the clip's end.
      if ((speed > 0 && s.time >= length) || (speed < 0 && s.time <= 0)) s.endsThisFrame_ = true;
      break;
    case WrapMode::ClampForever: break;
  }
}

bool Animation::Pose(const float* advance) {
  // One look at every state for what would make the bindings or the plan stale.
  bool rebind = bonesDirty_;
  if (order_.size() != states_.size()) planDirty_ = true;
  for (std::size_t k = 0; k < order_.size() && !planDirty_; ++k) {
    const AnimationState& s = *states_[order_[k]];
    rebind = rebind || s.boundMixingVersion_ != s.mixingVersion_;
    // layer has no dirty flag of its own, so it is compared with the value the plan was built
    // from.
    planDirty_ = samples_[k].layer != s.layer;
  }
  // The loop above may stop early, so BindIfNeeded checks the mixing versions again itself.
  if (rebind || planDirty_) BindIfNeeded();
  if (planDirty_) BuildPlan();
  // Then each state is advanced (when the frame moves time on) and sampled in one pass.
  bool any = false;
  bool ending = false;
  for (std::size_t k = 0; k < order_.size(); ++k) {
    AnimationState& s = *states_[order_[k]];
    if (advance != nullptr && s.enabled) {
      Advance(s, *advance);
      ending = ending || s.endsThisFrame_;
    }
    anim::StateSample& sample = samples_[k];
    const float w = s.enabled && std::isfinite(s.weight) ? s.weight : 0.0f;
    if (!(w > 0)) {
      sample.weight = 0;
      continue;
    }
    const float length = s.clip_->Length();
    sample.time = s.wrapMode == WrapMode::Loop ? Repeat(s.time, length) : ClampToClip(s.time, length);
    sample.weight = w;
    any = true;
  }
  // With no weight anywhere nothing is written, and the bones stay as they are.
  if (any) {
    anim::EvaluatePose(samples_, plan_, rest_, pose_);
    WritePose();
  }
  return ending;
}

void Animation::WritePose() {
  Engine& engine = GetEngine();  // the bones were found below this object: they are this engine's
  const anim::BonePose* const pose = pose_.data();
  Written* const written = written_.data();
  const std::size_t bones = std::min(pose_.size(), written_.size());
  for (std::size_t b = 0; b < bones; ++b) {
    const anim::BonePose& p = pose[b];
    if (!p.writeRotation && !p.writePosition) continue;
    Written& w = written[b];
    // Looked up by id on each write because the bone may have been destroyed since binding.
    GameObject* o = engine.ResolveObject(w.object);
    if (o == nullptr) continue;
    Transform& t = o->GetTransform();
    // The transform is looked at only when the pose has not changed (rare while playing): it
    // holds the normalised rotation, unless someone else has turned the bone since.
    if (p.writeRotation &&
        !(w.hasRotation && p.rotation == w.rotation && t.LocalRotation() == glm::normalize(p.rotation))) {
      t.SetLocalRotation(p.rotation);
      // The value handed over is kept, not the transform's normalised one, so the next comparison
      // with the pose is like with like.
      w.rotation = p.rotation;
      w.hasRotation = true;
    }
    if (p.writePosition && !(w.hasPosition && p.position == w.position && t.LocalPosition() == p.position)) {
      t.SetLocalPosition(p.position);
      w.position = p.position;
      w.hasPosition = true;
    }
  }
}

void Animation::Tick(float deltaTime) {
  const float dt = std::isfinite(deltaTime) && deltaTime > 0 ? deltaTime : 0.0f;
  if (!Pose(&dt)) return;
  // A state that reached its end shows its last pose in this frame, then stops.
  for (const auto& s : states_)
    if (s->endsThisFrame_) StopState(*s);
}

// Shows the states at their present times without moving them on, for instance after a time was
// set by hand.
void Animation::Sample() { Pose(nullptr); }

void Animation::SampleClip(const AnimationClip& c, float time) {
  // Goes past states, weights and layers, so the clip need not have been added. WritePose notices
  // bones moved here because it compares the transform as well.
  const float t = ClampToClip(time, c.Length());
  for (const BoneTrack& track : c.Tracks()) {
    const std::size_t known = bones_.size();
    const auto b = static_cast<std::size_t>(BoneIndex(track.bone));
    // The binding tables do not cover a bone added here.
    if (bones_.size() != known) bonesDirty_ = true;
    Transform* bone = BoneTransform(b);
    if (bone == nullptr) continue;
    if (track.HasRotation()) bone->SetLocalRotation(AnimationClip::SampleRotation(track, t));
    if (track.HasPosition()) bone->SetLocalPosition(AnimationClip::SamplePosition(track, t));
  }
}

// --- lifecycle ---

void Animation::Awake() {
  AnimationSystem& system = GetEngine().Get<AnimationSystem>();
  for (const std::string& name : clipNames_) {
    // A state that exists already, such as one cloned by the copy constructor, is kept with its
    // settings.
    if (State(name) != nullptr) continue;
    if (auto found = system.Clips().Find(name)) {
      AddClip(std::move(found));
    } else {
      GetEngine().GetLog().Error("Animation on \"" + Object().Name() + "\": no clip named \"" + name + "\"");
    }
  }
}

void Animation::OnEnable() {
  GetEngine().Get<AnimationSystem>().Register(*this);
  if (playAutomatically && !clip.empty()) Play(clip);
}

void Animation::OnDisable() { GetEngine().Get<AnimationSystem>().Unregister(*this); }

// The states are not reflected, just the clip names, from which Awake builds them.
void Animation::Reflect(Reflector& r) {
  r.Field("playAutomatically", playAutomatically);
  r.Field("clip", clip);
  r.Field("clips", clipNames_);
}

}  // namespace engine
