#pragma once
// A keyframed animation clip: a name, a length in seconds, and per bone name a rotation track
// (spherically interpolated between keys) and an optional position track (linearly
// interpolated). Clips are immutable once built and shared by every animation that plays them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/types.h"

namespace engine {

// A rotation key, with the arc to the next key worked out once when the keys are set (the
// sampler then needs no inverse trigonometry). Keys are interleaved so that sampling reads one
// or two cache lines.
struct RotationKey {
  Quat value;  // unit, in the hemisphere of the key before
  float time = 0;
  float theta = 0;  // half the angle to the next key in radians; 0 where linear is exact enough
  float invSinTheta = 0;  // 1 / sin(theta), or 0
};

struct PositionKey {
  Vec3 value;
  float time = 0;
};

struct BoneTrack {
  std::string bone;
  // Sorted by time, times within [0, length].
  std::vector<RotationKey> rotationKeys;
  std::vector<PositionKey> positionKeys;

  bool HasRotation() const { return !rotationKeys.empty(); }
  bool HasPosition() const { return !positionKeys.empty(); }
};

class AnimationClip {
 public:
  // A negative or non-finite length reads as 0.
  AnimationClip(std::string name, float length);

  const std::string& Name() const { return name_; }
  float Length() const { return length_; }

  // Adds a key, keeping the track sorted; a key at the time of an existing one replaces it.
  // Times are clamped to [0, length]. Non-finite input or a zero quaternion is refused (false).
  bool AddRotationKey(std::string_view bone, float time, Quat rotation);
  bool AddPositionKey(std::string_view bone, float time, Vec3 position);

  const std::vector<BoneTrack>& Tracks() const { return tracks_; }
  const BoneTrack* FindTrack(std::string_view bone) const;
  int TrackIndex(std::string_view bone) const;

  // The track's value at `time` in clip seconds; before the first key and after the last one
  // the end keys hold. `cursor` (optional) remembers the last key segment between calls, so
  // that playback that moves forward a little each frame finds its keys without a search.
  static Quat SampleRotation(const BoneTrack& track, float time, std::uint32_t* cursor = nullptr);
  static Vec3 SamplePosition(const BoneTrack& track, float time, std::uint32_t* cursor = nullptr);

 private:
  BoneTrack& TrackFor(std::string_view bone);

  std::string name_;
  float length_;
  std::vector<BoneTrack> tracks_;
};

}  // namespace engine
