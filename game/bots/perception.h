#pragma once
// What a bot can know of other soldiers, no more than a player could: the enemy soldiers within
// its field of view with a clear line of sight to them (ray casts against the map and the other
// soldiers), and the shots it hears nearby.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/handle.h"
#include "engine/math/types.h"
#include "game/bots/bot_mind.h"

namespace engine {
class Engine;
}
namespace net {
class NetworkIdentity;
}

namespace game::bots {

// The other players' soldiers on this peer, looked up now and then rather than every frame (a
// look-up goes over the whole scene); those destroyed since drop out by themselves.
class SoldierRoster {
 public:
  void Refresh(const engine::Engine& engine);
  // Those still there and alive.
  std::vector<net::NetworkIdentity*> Living() const;

 private:
  std::vector<engine::Ref<net::NetworkIdentity>> soldiers_;
};

struct Eyes {
  engine::Vec3 position{0, 0, 0};
  engine::Vec3 forward{0, 0, 1};
  float halfFieldOfView = 55;  // degrees either side of the look
  float range = 150;
};

// Whether the player of this actor number is an enemy.
using EnemyTest = std::function<bool(std::int32_t actor)>;

// Enemy soldiers the eyes see, nearest first; `seen`, when given, gets their soldiers in the same
// order.
std::vector<Sighting> SeeEnemies(engine::Engine& engine, const SoldierRoster& roster, const Eyes& eyes,
                                 const EnemyTest& isEnemy,
                                 std::vector<engine::Ref<net::NetworkIdentity>>* seen = nullptr);

// The sightings of soldiers still standing brought to where they stand now, those killed or gone
// dropped (`seen` in step with `sightings`), from `eye`.
void FollowSightings(std::vector<Sighting>& sightings, std::vector<engine::Ref<net::NetworkIdentity>>& seen,
                     engine::Vec3 eye);

// The nearest soldier of another player whose weapon sounds within `range` of `position`.
std::optional<engine::Vec3> HearShots(const SoldierRoster& roster, engine::Vec3 position, float range = 45);

// The aim point of a soldier whose feet are at `feet`.
inline engine::Vec3 BodyCentre(engine::Vec3 feet) { return feet + engine::Vec3{0, 1.25f, 0}; }

}  // namespace game::bots
