#pragma once
// What a bot can know of other soldiers, no more than a player could: the enemy soldiers within
// its field of view with a clear line of sight to them (ray casts against the map and the other
// soldiers), and the shots it hears nearby.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/math/types.h"
#include "game/bots/bot_mind.h"

namespace engine {
class Engine;
}

namespace game::bots {

struct Eyes {
  engine::Vec3 position{0, 0, 0};
  engine::Vec3 forward{0, 0, 1};
  float halfFieldOfView = 55;  // degrees either side of the look
  float range = 150;
};

// Whether the player of this actor number is an enemy.
using EnemyTest = std::function<bool(std::int32_t actor)>;

// Enemy soldiers the eyes see, nearest first.
std::vector<Sighting> SeeEnemies(engine::Engine& engine, const Eyes& eyes, const EnemyTest& isEnemy);

// The nearest soldier of another player whose weapon sounds within `range` of `position`.
std::optional<engine::Vec3> HearShots(engine::Engine& engine, engine::Vec3 position, float range = 45);

// The aim point of a soldier whose feet are at `feet`.
inline engine::Vec3 BodyCentre(engine::Vec3 feet) { return feet + engine::Vec3{0, 1.25f, 0}; }

}  // namespace game::bots
