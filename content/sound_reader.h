#pragma once
// The game's sounds described in content (sounds.json) and made by the engine's synthesiser when
// the content is read, so that no sample file ships:
//
//   {"sounds": [{"name": "rifle/fire", "shot": {"seconds": 0.4, "bodyHz": 95, "crackCutoffHz": 6500,
//                                               "tailSeconds": 0.12, "seed": 11}},
//               {"name": "rifle/magOut", "click": {"seed": 3}},
//               {"name": "knife/swish", "noise": {"seconds": 0.15, "decaySeconds": 0.04, "seed": 5}},
//               {"name": "ui/beep", "tone": {"hz": 880, "seconds": 0.1}}]}
//
// Each sound names exactly one kind. Templates name the sounds (weapon fire, take-in and reload
// sequences); names are unique.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {
class Data;
}

namespace content {

inline constexpr double kMaxSoundSeconds = 10;

std::optional<std::vector<engine::AudioClip>> ReadSounds(const engine::Data& data, std::string_view what,
                                                         std::string* error);

}  // namespace content
