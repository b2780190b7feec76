/*
 * Fills one registry with the component types of the engine's animation, audio, canvas, physics
 * and render parts, of the network package and of the game's own parts. Every call receives the
 * same registry, so a new group of types needs its call here before data files can name them.
 */
#include "content/component_types.h"

#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/canvas/canvas.h"
#include "engine/core/object_template.h"
#include "engine/physics/physics.h"
#include "engine/render/render_scene.h"
#include "game/ambience/ambience_types.h"
#include "game/combat/combat_types.h"
#include "game/hud/hud_types.h"
#include "game/match/match_types.h"
#include "game/player/player_types.h"
#include "game/windows/window_types.h"
#include "net/package/client_modules.h"

namespace content {

void RegisterComponentTypes(engine::ComponentTypes& types) {
  engine::RegisterAnimationComponents(types);
  engine::RegisterAudioComponents(types);
  engine::RegisterCanvasComponents(types);
  engine::RegisterPhysicsTypes(types);
  engine::RegisterRenderTypes(types);
  net::RegisterPackageTypes(types);
  game::RegisterAmbienceTypes(types);
  game::RegisterCombatTypes(types);
  game::RegisterHudTypes(types);
  game::RegisterMatchTypes(types);
  game::RegisterPlayerTypes(types);
  game::RegisterWindowTypes(types);
}

}  // namespace content
