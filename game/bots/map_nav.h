#pragma once
// The walking graph of the map an engine has loaded, from its solid boxes (the walls, floors,
// ramps and roofs) and its ladders, found by the physics' ray casts and overlap queries.
#include "game/bots/nav_graph.h"

namespace engine {
class Engine;
}

namespace game::bots {

// Built from what exists now: call it when the map has loaded and before soldiers spawn, since
// a soldier standing somewhere would block that spot.
NavGraph BuildMapNavGraph(engine::Engine& engine);

}  // namespace game::bots
