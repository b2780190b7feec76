#pragma once
// Key lookup and interpolation of one track, inline for the pose evaluator's inner loop
// (internal to the animation module; AnimationClip::Sample* are the public entry points).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/quat_math.h"

namespace engine::anim {

// Index i of the segment [keys[i], keys[i+1]) that holds `time`; the caller has handled times
// before the first key and after the last one.
template <class Key>
inline std::uint32_t FindSegment(const std::vector<Key>& keys, float time, std::uint32_t* cursor) {
  const auto n = static_cast<std::uint32_t>(keys.size());
  if (cursor != nullptr) {
    const std::uint32_t c = *cursor;
    // Playback moves forward a little per frame: try the remembered segment and the next one.
    if (c + 1 < n && keys[c].time <= time && time < keys[c + 1].time) return c;
    if (c + 2 < n && keys[c + 1].time <= time && time < keys[c + 2].time) return *cursor = c + 1;
  }
  const auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
  const auto i = static_cast<std::uint32_t>(it - keys.begin()) - 1;
  if (cursor != nullptr) *cursor = i;
  return i;
}

inline Quat SampleRotationAt(const BoneTrack& track, float time, std::uint32_t* cursor) {
  const std::vector<RotationKey>& keys = track.rotationKeys;
  if (keys.empty()) return Quat(1, 0, 0, 0);
  if (!(time > keys.front().time)) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  const std::uint32_t i = FindSegment(keys, time, cursor);
  const RotationKey& a = keys[i];
  const RotationKey& b = keys[i + 1];
  return SlerpKeys(a, b, (time - a.time) / (b.time - a.time));
}

inline Vec3 SamplePositionAt(const BoneTrack& track, float time, std::uint32_t* cursor) {
  const std::vector<PositionKey>& keys = track.positionKeys;
  if (keys.empty()) return Vec3(0, 0, 0);
  if (!(time > keys.front().time)) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  const std::uint32_t i = FindSegment(keys, time, cursor);
  const PositionKey& a = keys[i];
  const PositionKey& b = keys[i + 1];
  return a.value + (b.value - a.value) * ((time - a.time) / (b.time - a.time));
}

}  // namespace engine::anim
