/*
 * Builds a clip's per-bone key tracks and samples them. An accepted key finds or creates its
 * bone's track and goes in at its sorted place. For rotations the whole track is then prepared
 * again, so the sampler always finds signs aligned and arcs worked out. Sampling keeps no state
 * here beyond the caller's cursor.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/clip_sampling.h"
#include "engine/anim/quat_math.h"

namespace engine {
namespace {

bool Finite(float v) { return std::isfinite(v); }

// Adds a key in time order; a key at the time of an existing one replaces it.
template <class Key>
void InsertKey(std::vector<Key>& keys, const Key& key) {
  // The search lands on the first key not earlier than the new one, so one comparison finds a
  // duplicate. With keys at 0, 0.5 and 1, a new 0.5 overwrites the second and 0.7 goes in before
  // the third.
  const auto it =
      std::lower_bound(keys.begin(), keys.end(), key.time, [](const Key& k, float t) { return k.time < t; });
  if (it != keys.end() && it->time == key.time) {
    *it = key;
  } else {
    keys.insert(it, key);
  }
}

// Puts every key in the hemisphere of the one before, so that interpolation takes the shorter
// arc, and works out each segment's arc for the sampler.
void PrepareSegments(std::vector<RotationKey>& keys) {
  // All keys are redone because a key in the middle changes the arcs on both sides, and a sign
  // flip carries on to the keys after it. The last key keeps zeros, having no next key.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    keys[i].theta = 0;
    keys[i].invSinTheta = 0;
    if (i == 0) continue;
    const Quat& a = keys[i - 1].value;
    Quat& b = keys[i].value;
    float d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // q and -q are the same rotation, and a negative dot means the longer way round. After the
    // flip d is not negative, so theta is at most a quarter turn.
    if (d < 0) {
      b = -b;
      d = -d;
    }
    if (d <= anim::kLinearBlendDot) {
      const float theta = std::acos(std::min(d, 1.0f));
      keys[i - 1].theta = theta;
      keys[i - 1].invSinTheta = 1.0f / anim::SinUpToQuarterTurn(theta);
    }
  }
}

}  // namespace

AnimationClip::AnimationClip(std::string name, float length)
    : name_(std::move(name)), length_(Finite(length) && length > 0 ? length : 0.0f) {}

// The reference holds only until another track is added, since the vector may then move its
// elements.
BoneTrack& AnimationClip::TrackFor(std::string_view bone) {
  for (BoneTrack& t : tracks_)
    if (t.bone == bone) return t;
  BoneTrack track;
  track.bone = std::string(bone);
  tracks_.push_back(std::move(track));
  return tracks_.back();
}

const BoneTrack* AnimationClip::FindTrack(std::string_view bone) const {
  const int i = TrackIndex(bone);
  return i < 0 ? nullptr : &tracks_[static_cast<std::size_t>(i)];
}

int AnimationClip::TrackIndex(std::string_view bone) const {
  for (std::size_t i = 0; i < tracks_.size(); ++i)
    if (tracks_[i].bone == bone) return static_cast<int>(i);
  return -1;
}

bool AnimationClip::AddRotationKey(std::string_view bone, float time, Quat rotation) {
  if (!Finite(time) || !Finite(rotation.w) || !Finite(rotation.x) || !Finite(rotation.y) || !Finite(rotation.z))
    return false;
  const float n2 =
      rotation.w * rotation.w + rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z;
  // Tests the squared length, so quaternions up to about 1e-6 long are refused. This comes before
  // TrackFor, so a refused key leaves no empty track behind.
  if (!(n2 > 1e-12f)) return false;
  BoneTrack& track = TrackFor(bone);
  RotationKey key;
  key.value = anim::NormalizedOrIdentity(rotation);
  // Clamping can make keys meet: in a clip of length 1, keys given at 1.2 and 1.5 both land on 1
  // and the later call wins.
  key.time = std::clamp(time, 0.0f, length_);
  InsertKey(track.rotationKeys, key);
  PrepareSegments(track.rotationKeys);
  return true;
}

bool AnimationClip::AddPositionKey(std::string_view bone, float time, Vec3 position) {
  if (!Finite(time) || !Finite(position.x) || !Finite(position.y) || !Finite(position.z)) return false;
  BoneTrack& track = TrackFor(bone);
  InsertKey(track.positionKeys, PositionKey{position, std::clamp(time, 0.0f, length_)});
  return true;
}

Quat AnimationClip::SampleRotation(const BoneTrack& track, float time, std::uint32_t* cursor) {
  return anim::SampleRotationAt(track, time, cursor);
}

Vec3 AnimationClip::SamplePosition(const BoneTrack& track, float time, std::uint32_t* cursor) {
  return anim::SamplePositionAt(track, time, cursor);
}

}  // namespace engine
