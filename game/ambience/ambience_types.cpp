/*
 * Adds the ambience components to the caller's registry, each under the kTypeName its own class
 * declares, so changing that constant changes the name the type is registered under.
 */
#include "game/ambience/ambience_types.h"

#include <string>

#include "engine/core/object_template.h"
#include "game/ambience/day_night_cycle.h"
#include "game/ambience/dusk_lamp.h"
#include "game/ambience/flying_camera.h"
#include "game/ambience/light_wall.h"

namespace game {

void RegisterAmbienceTypes(engine::ComponentTypes& types) {
  types.Register<DayNightCycle>(std::string(DayNightCycle::kTypeName));
  types.Register<DuskLamp>(std::string(DuskLamp::kTypeName));
  types.Register<FlyingCamera>(std::string(FlyingCamera::kTypeName));
  types.Register<LightWall>(std::string(LightWall::kTypeName));
}

}  // namespace game
