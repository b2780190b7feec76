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

struct BoneTrack {
  std::string bone;
  // Keys sorted by time, times within [0, length]; the values are parallel to the times.
  std::vector<float> rotationTimes;
  std::vector<Quat> rotations;  // unit quaternions
  std::vector<float> positionTimes;
  std::vector<Vec3> positions;

  bool HasRotation() const { return !rotations.empty(); }
  bool HasPosition() const { return !positions.empty(); }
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
