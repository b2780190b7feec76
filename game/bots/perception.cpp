/*
 * Gives a bot its sight and hearing of other soldiers. SoldierRoster::Refresh scans the scene for
 * them, and Living narrows that list to those still standing, which SeeEnemies and HearShots then
 * test. SeeEnemies can also fill a list of references parallel to its sightings; FollowSightings
 * takes both and updates positions without new ray casts. The two lists must stay in step, since
 * entry i of one describes entry i of the other.
 */
#include "game/bots/perception.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "game/combat/player_weapons.h"
#include "game/player/soldier_damage.h"
#include "net/package/network_identity.h"

namespace game::bots {
namespace {

constexpr std::string_view kSoldierTemplate = "Soldier";
// Without this gap the ray could hit the target's own body and hide it: at a distance of 10 only
// the first 9.4 are checked.
constexpr float kBodyClearance = 0.6f;  // the line of sight ends this short of the target's centre

// Alive and in the scene.
bool Standing(const net::NetworkIdentity& id) {
  if (!id.Object().ActiveInHierarchy()) return false;
  const auto* damage = id.GetComponent<SoldierDamage>();
  // A soldier without the damage component counts as alive.
  return damage == nullptr || !damage->playerKilled;
}

}  // namespace

void SoldierRoster::Refresh(const engine::Engine& engine) {
  soldiers_.clear();
  for (net::NetworkIdentity* id : engine.FindObjectsOfType<net::NetworkIdentity>())
    if (id->TemplateName() == kSoldierTemplate && !id->IsMine()) soldiers_.emplace_back(id);
}

// The pointers are plain ones for use at once; anything kept longer should be held as a Ref, which
// shows when its object is gone.
std::vector<net::NetworkIdentity*> SoldierRoster::Living() const {
  std::vector<net::NetworkIdentity*> out;
  for (const engine::Ref<net::NetworkIdentity>& ref : soldiers_)
    if (net::NetworkIdentity* id = ref.Get(); id != nullptr && Standing(*id)) out.push_back(id);
  return out;
}

std::vector<Sighting> SeeEnemies(engine::Engine& engine, const SoldierRoster& roster, const Eyes& eyes,
                                 const EnemyTest& isEnemy, std::vector<engine::Ref<net::NetworkIdentity>>* seen) {
  std::vector<Sighting> out;
  if (seen != nullptr) seen->clear();
  engine::Physics& physics = engine.Get<engine::Physics>();
  const float cosHalf = std::cos(eyes.halfFieldOfView * engine::math::kDeg2Rad);
  const float forwardLength = glm::length(eyes.forward);
  // A zero look vector has no direction to compare with. `seen` was cleared before this, so both
  // results are empty.
  if (forwardLength < 1e-6f) return out;
  const engine::Vec3 forward = eyes.forward / forwardLength;
  for (net::NetworkIdentity* id : roster.Living()) {
    if (!isEnemy(id->OwnerActor())) continue;
    const engine::Vec3 centre = BodyCentre(id->GetTransform().Position());
    const engine::Vec3 to = centre - eyes.position;
    const float distance = glm::length(to);
    // The lower bound keeps the division below away from zero.
    if (distance < 1e-3f || distance > eyes.range) continue;
    const engine::Vec3 dir = to / distance;
    // Comparing cosines saves an inverse cosine. With a half angle of 55 degrees the limit is
    // about 0.574, so an enemy 60 degrees aside, at 0.5, is not seen.
    if (glm::dot(dir, forward) < cosHalf) continue;
    if (physics.Raycast(eyes.position, dir, std::max(distance - kBodyClearance, 0.0f), engine::kDefaultRaycastLayers,
                        engine::QueryTriggers::Ignore))
      continue;
    out.push_back({id->OwnerActor(), centre, distance});
    if (seen != nullptr) seen->emplace_back(id);
  }
  // Sorting indexes rather than the sightings lets one order be applied to both lists. Equal
  // distances fall back to the actor number, so the result does not depend on the order of the
  // roster.
  std::vector<std::size_t> order(out.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return out[a].distance != out[b].distance ? out[a].distance < out[b].distance : out[a].actor < out[b].actor;
  });
  std::vector<Sighting> sorted;
  std::vector<engine::Ref<net::NetworkIdentity>> sortedSeen;
  for (const std::size_t i : order) {
    sorted.push_back(out[i]);
    if (seen != nullptr) sortedSeen.push_back((*seen)[i]);
  }
  if (seen != nullptr) *seen = std::move(sortedSeen);
  return sorted;
}

void FollowSightings(std::vector<Sighting>& sightings, std::vector<engine::Ref<net::NetworkIdentity>>& seen,
                     engine::Vec3 eye) {
  std::size_t kept = 0;
  // Survivors are moved forward in place: if the second of three is dead, the third moves to index
  // 1 and both lists shrink to 2. Writing is safe because `kept` never passes `i`. The order is
  // left alone, so the first entry may no longer be the nearest.
  for (std::size_t i = 0; i < sightings.size() && i < seen.size(); ++i) {
    const net::NetworkIdentity* id = seen[i].Get();
    if (id == nullptr || !Standing(*id)) continue;
    Sighting s = sightings[i];
    s.aimPoint = BodyCentre(id->GetTransform().Position());
    s.distance = glm::length(s.aimPoint - eye);
    sightings[kept] = s;
    seen[kept] = seen[i];
    ++kept;
  }
  sightings.resize(kept);
  seen.resize(kept);
}

std::optional<engine::Vec3> HearShots(const SoldierRoster& roster, engine::Vec3 position, float range) {
  std::optional<engine::Vec3> nearest;
  // Shrinks to the nearest sounding soldier so far, so farther ones are passed over before their
  // components are looked up.
  float best = range;
  for (net::NetworkIdentity* id : roster.Living()) {
    const engine::Vec3 at = id->GetTransform().Position();
    const float distance = glm::length(at - position);
    if (distance > best) continue;
    const auto* weapons = id->Object().GetComponentInChildren<PlayerWeapons>();
    const engine::AudioSource* source = weapons != nullptr ? weapons->thirdPersonAudioSource.Get() : nullptr;
    if (source == nullptr || !source->IsPlaying()) continue;
    best = distance;
    nearest = BodyCentre(at);
  }
  return nearest;
}

}  // namespace game::bots
