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

// The segment of the cursor or the one after it when it holds `time` (then the search below
// would find the same segment, and neither end key would decide the value); else null. A time
// on the very first key is left to the search, which takes that key as it stands.
template <class Key>
[[gnu::always_inline]] inline const Key* CursorSegment(const std::vector<Key>& keys, float time,
                                                       std::uint32_t* cursor) {
  if (cursor == nullptr) return nullptr;
  const std::size_t n = keys.size();
  const std::size_t c = *cursor;
  const Key* k = keys.data();
  if (!(c + 1 < n) || !(c > 0 ? k[c].time <= time : k[c].time < time)) return nullptr;
  if (time < k[c + 1].time) return k + c;
  if (c + 2 < n && time < k[c + 2].time) {
    *cursor = static_cast<std::uint32_t>(c + 1);
    return k + c + 1;
  }
  return nullptr;
}

// Any time, by search (times before the first key and after the last one hold the end keys).
[[gnu::noinline]] inline Quat SearchRotation(const BoneTrack& track, float time, std::uint32_t* cursor) {
  const std::vector<RotationKey>& keys = track.rotationKeys;
  if (keys.empty()) return Quat(1, 0, 0, 0);
  if (!(time > keys.front().time)) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  const std::uint32_t i = FindSegment(keys, time, cursor);
  const RotationKey& a = keys[i];
  const RotationKey& b = keys[i + 1];
  return SlerpKeys(a, b, (time - a.time) / (b.time - a.time));
}

[[gnu::noinline]] inline Vec3 SearchPosition(const BoneTrack& track, float time, std::uint32_t* cursor) {
  const std::vector<PositionKey>& keys = track.positionKeys;
  if (keys.empty()) return Vec3(0, 0, 0);
  if (!(time > keys.front().time)) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  const std::uint32_t i = FindSegment(keys, time, cursor);
  const PositionKey& a = keys[i];
  const PositionKey& b = keys[i + 1];
  return a.value + (b.value - a.value) * ((time - a.time) / (b.time - a.time));
}

// The track's value at `time`: inline for the segment the cursor knows, by search otherwise.
[[gnu::always_inline]] inline Quat SampleRotationAt(const BoneTrack& track, float time, std::uint32_t* cursor) {
  if (const RotationKey* a = CursorSegment(track.rotationKeys, time, cursor))
    return SlerpKeys(a[0], a[1], (time - a[0].time) / (a[1].time - a[0].time));
  return SearchRotation(track, time, cursor);
}

[[gnu::always_inline]] inline Vec3 SamplePositionAt(const BoneTrack& track, float time, std::uint32_t* cursor) {
  if (const PositionKey* a = CursorSegment(track.positionKeys, time, cursor))
    return a[0].value + (a[1].value - a[0].value) * ((time - a[0].time) / (a[1].time - a[0].time));
  return SearchPosition(track, time, cursor);
}

}  // namespace engine::anim
