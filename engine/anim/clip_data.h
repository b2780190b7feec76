#pragma once
// Clips written as data, the way content files carry them:
//
//   {"name": "walk", "length": 1.0,
//    "tracks": [{"bone": "Spine2",
//                "rotations": [[0, 0, 0, 0], [0.5, 10, 0, 0]],   // [time, pitch, yaw, roll] degrees
//                "positions": [[0, 0, 1, 0]]}]}                  // [time, x, y, z]
//
// Euler angles follow the engine's convention (roll about z, then pitch about x, then yaw
// about y). Anything malformed is refused with a message that names the place.
#include <optional>
#include <string>

#include "engine/anim/animation_clip.h"

namespace engine {

class Data;

[[nodiscard]] std::optional<AnimationClip> AnimationClipFromData(const Data& data, std::string* error = nullptr);

}  // namespace engine
