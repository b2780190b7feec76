#pragma once
// Directions as a soldier's look holds them: yaw about world up (0 along +z, 90 along +x) and
// pitch (up positive), in degrees.
#include "engine/math/types.h"

namespace game::bots {

struct ViewAngles {
  float yaw = 0;
  float pitch = 0;
};

ViewAngles AnglesOf(engine::Vec3 direction);
ViewAngles AnglesTo(engine::Vec3 from, engine::Vec3 to);
// The turn from `current` towards `target` (the short way round in yaw), at most `maxDegrees`
// in total; the result is a change to add to `current`.
ViewAngles TurnTowards(ViewAngles current, ViewAngles target, float maxDegrees);
// The angle between two directions, in degrees.
float AngleBetween(ViewAngles a, ViewAngles b);

}  // namespace game::bots
