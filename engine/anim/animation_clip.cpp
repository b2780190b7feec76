#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/quat_math.h"

namespace engine {
namespace {

bool Finite(float v) { return std::isfinite(v); }

// Index i of the segment [times[i], times[i+1]) that holds `time`; the caller has handled
// times before the first key and after the last one.
std::uint32_t FindSegment(const std::vector<float>& times, float time, std::uint32_t* cursor) {
  const auto n = static_cast<std::uint32_t>(times.size());
  if (cursor != nullptr) {
    std::uint32_t c = *cursor;
    // Playback moves forward a little per frame: try the remembered segment and the next one.
    if (c + 1 < n && times[c] <= time && time < times[c + 1]) return c;
    if (c + 2 < n && times[c + 1] <= time && time < times[c + 2]) return *cursor = c + 1;
  }
  const auto it = std::upper_bound(times.begin(), times.end(), time);
  const auto i = static_cast<std::uint32_t>(it - times.begin()) - 1;
  if (cursor != nullptr) *cursor = i;
  return i;
}

template <class Value>
void InsertKey(std::vector<float>& times, std::vector<Value>& values, float time, const Value& value) {
  const auto it = std::lower_bound(times.begin(), times.end(), time);
  const auto at = it - times.begin();
  if (it != times.end() && *it == time) {
    values[static_cast<std::size_t>(at)] = value;
    return;
  }
  times.insert(it, time);
  values.insert(values.begin() + at, value);
}

}  // namespace

AnimationClip::AnimationClip(std::string name, float length)
    : name_(std::move(name)), length_(Finite(length) && length > 0 ? length : 0.0f) {}

BoneTrack& AnimationClip::TrackFor(std::string_view bone) {
  for (BoneTrack& t : tracks_)
    if (t.bone == bone) return t;
  tracks_.push_back(BoneTrack{std::string(bone), {}, {}, {}, {}});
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
  const float n2 = rotation.w * rotation.w + rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z;
  if (!(n2 > 1e-12f)) return false;
  BoneTrack& track = TrackFor(bone);
  InsertKey(track.rotationTimes, track.rotations, std::clamp(time, 0.0f, length_), anim::NormalizedOrIdentity(rotation));
  return true;
}

bool AnimationClip::AddPositionKey(std::string_view bone, float time, Vec3 position) {
  if (!Finite(time) || !Finite(position.x) || !Finite(position.y) || !Finite(position.z)) return false;
  BoneTrack& track = TrackFor(bone);
  InsertKey(track.positionTimes, track.positions, std::clamp(time, 0.0f, length_), position);
  return true;
}

Quat AnimationClip::SampleRotation(const BoneTrack& track, float time, std::uint32_t* cursor) {
  const std::vector<float>& times = track.rotationTimes;
  if (times.empty()) return Quat(1, 0, 0, 0);
  if (!(time > times.front())) return track.rotations.front();
  if (time >= times.back()) return track.rotations.back();
  const std::uint32_t i = FindSegment(times, time, cursor);
  const float t = (time - times[i]) / (times[i + 1] - times[i]);
  return anim::SlerpShortest(track.rotations[i], track.rotations[i + 1], t);
}

Vec3 AnimationClip::SamplePosition(const BoneTrack& track, float time, std::uint32_t* cursor) {
  const std::vector<float>& times = track.positionTimes;
  if (times.empty()) return Vec3(0, 0, 0);
  if (!(time > times.front())) return track.positions.front();
  if (time >= times.back()) return track.positions.back();
  const std::uint32_t i = FindSegment(times, time, cursor);
  const float t = (time - times[i]) / (times[i + 1] - times[i]);
  return track.positions[i] + (track.positions[i + 1] - track.positions[i]) * t;
}

}  // namespace engine
