#pragma once
// A soldier's damage and death over the network, on every copy of the soldier:
// - the attacker's peer asks for damage (ApplyDamage: a hit box of the victim's copy, or the
//   soldier's own fall) with the remote call "DamageRemote" to every peer;
// - every peer plays the hit ("DamageRemote"): the victim's peer shows the indicator, slows the
//   soldier and plays the hit sound, the others flinch the body; the attacker's peer remembers
//   the weapon and body part of its hit; the master client, the only one that keeps health,
//   lowers "PlayerHP" and decides the death, sending "KillPlayer";
// - every peer handles the death ("KillPlayer", from the master client only, once per soldier):
//   the victim's peer shows its body from outside and starts the respawn, the master counts
//   "Deaths", "Kills" and the team score, the killer's peer posts the feed entry and earns the
//   kill cash.
// Records and calls come from peers and are checked where they are used (hit_checks.h).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/combat/hit_checks.h"
#include "game/player/soldier_damage.h"
#include "net/package/network_behaviour.h"

namespace engine {
class AudioSource;
}

namespace game {

class FPSMouseLook;
class PlayerWeapons;
class SoldierBody;
struct WeaponSet;

inline constexpr std::string_view kDamageRemote = "DamageRemote";
inline constexpr std::string_view kKillPlayer = "KillPlayer";

class DamageNetwork : public engine::Behaviour<DamageNetwork>, public net::NetworkBehaviour {
 public:
  static constexpr std::string_view kTypeName = "DamageNetwork";
  std::string_view TypeName() const override { return kTypeName; }

  static constexpr float kHitSlowDown = 0.5f;

  // --- set by the template ---
  std::string hitSound;  // clip name
  engine::Ref<engine::AudioSource> playerAudio;
  engine::ObjectRef firstPersonView;
  engine::ObjectRef thirdPersonBody;  // shown on the own peer once dead
  engine::Ref<PlayerWeapons> playerWeapons;
  engine::Ref<FPSMouseLook> localMouseLook;

  // --- the last hit the local player landed on this soldier ---
  std::string lastWeaponName;
  int lastBodyPart = -1;

  // --- requests and handlers ---
  void ApplyDamage(const DamageRecord& values);
  void DamageRemote(const std::vector<std::int32_t>& values, std::int32_t killerID, const net::MessageInfo& info);
  int GetDMG(std::int32_t weaponIndex, std::int32_t bodyPart) const;
  void KillPlayer(std::int32_t killerID, const net::MessageInfo& info);
  void PlayHitSound();

  // --- what this copy knows ---
  bool IsKilled() const;
  // The death was handled here (it is counted once, whoever sends "KillPlayer" again).
  bool DeathHandled() const { return deathHandled_; }
  double DiedAt() const { return diedAt_; }
  std::int32_t OwnerActor() const;
  bool IsLocal() const;
  // The global index of the weapon in hand: the inventory's on the own copy, the stream's on others.
  int WeaponShown() const;
  int PreviousWeapon() const { return previousWeapon_; }
  double WeaponChangedAt() const { return weaponChangedAt_; }
  // Where the owner has the soldier: the own copy's position, the newest sample on others.
  engine::Vec3 PositionShown() const;
  // Hit claims this copy refused, and why the last one was.
  int RefusedCount() const { return refusedCount_; }
  HitVerdict LastRefusal() const { return lastRefusal_; }
  int Flinches() const { return flinches_; }
  int KillAnimations() const { return killAnimations_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void RegisterRpcs(net::RpcTable& table) override;
  void Reflect(engine::Reflector& r) override;

 private:
  SoldierDamage* Flag() const;
  // The third-person body's animation, when the soldier has one.
  SoldierBody* Body() const;
  const WeaponSet* WeaponAt(std::int32_t index) const;
  // The name of the weapon at a record's index; empty outside the list.
  std::string_view WeaponName(std::int32_t index) const;
  HitVerdict CheckClaim(std::int32_t attacker, const DamageRecord& values);
  void ShowOwnDeath(std::int32_t killerID);
  void CountOnMaster(std::int32_t killerID);
  void ReportOnKillersPeer();

  bool deathHandled_ = false;
  double diedAt_ = 0;
  int weaponSeen_ = -1;
  int previousWeapon_ = -1;
  double weaponChangedAt_ = -1e9;
  int refusedCount_ = 0;
  HitVerdict lastRefusal_ = HitVerdict::Accepted;
  int flinches_ = 0;
  int killAnimations_ = 0;
  // The last hit any player landed here, for the match's observers.
  std::int32_t seenHitWeapon_ = -1;
  int seenHitPart_ = -1;
};

// The damage component of `actor`'s soldier on this peer: a living one before a dead one, the
// newest among equals; none when it has no soldier here.
DamageNetwork* SoldierOfActor(engine::Engine& engine, std::int32_t actor);

}  // namespace game
