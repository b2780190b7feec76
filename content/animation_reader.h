#pragma once
// The game's animation clips described in content (animations.json), each as the engine reads a
// clip written as data:
//
//   {"clips": [{"name": "soldier/walk_front", "length": 0.8,
//               "tracks": [{"bone": "LThigh", "rotations": [[0, -4, 0, 0], [0.4, 24, 0, 0]]}]}]}
//
// Templates name them in an Animation's "clips"; names are unique.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"

namespace engine {
class AnimationClipLibrary;
class Data;
}  // namespace engine

namespace content {

struct GameContent;

std::optional<std::vector<engine::AnimationClip>> ReadAnimations(const engine::Data& data, std::string_view what,
                                                                 std::string* error);

// Reads a clips file (as animations.json) into `library`, for rigs that take templates without
// the whole content; false with the reason when the file is missing or malformed.
bool AddAnimationsFile(engine::AnimationClipLibrary& library, const std::string& path, std::string* error);

// Every Animation of the templates names clips the content has, and each clip state that a
// weapon or a soldier body plays is one of its Animation's clips; the first fault is reported
// with the template's file and the object's path.
bool CheckAnimationNames(const GameContent& content, const std::vector<std::string>& templateFiles, std::string* error);

}  // namespace content
