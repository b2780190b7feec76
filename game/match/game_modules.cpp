/*
 * Creates the modules that game code shares and hands them to the engine, which owns one of each
 * type. Code such as the round controller then fetches them by type with Get or Find, so this call
 * has to come before any such use.
 */
#include "game/match/game_modules.h"

#include "engine/core/engine.h"
#include "game/combat/combat_links.h"
#include "game/combat/damage_links.h"
#include "game/combat/hit_checks.h"
#include "game/combat/match_events.h"
#include "game/match/room_events.h"
#include "game/match/service_config.h"
#include "game/settings/game_settings.h"
#include "game/settings/skin_library.h"

namespace game {

void InstallGameModules(engine::Engine& engine) {
  engine.Emplace<GameSettings>();
  engine.Emplace<SkinLibrary>();
  engine.Emplace<ServiceConfig>();
  engine.Emplace<RoomEvents>();
  engine.Emplace<CombatLinks>();
  engine.Emplace<DamageLinks>();
  engine.Emplace<HitChecks>();
  engine.Emplace<MatchEvents>();
}

}  // namespace game
