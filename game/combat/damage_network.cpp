/*
 * Carries a hit on a soldier from the shooter's request to the shared health value and on to the
 * death, on every peer's copy of the victim. ApplyDamage sends DamageRemote to all peers; each
 * checks the claim and shows the hit, but the master client alone lowers the health and, when it
 * runs out, sends KillPlayer to all. KillPlayer then does the work of each role the peer has:
 * victim's owner, master or killer. Between the two calls the copy remembers the last accepted
 * hit, because the death message names only the killer.
 */
#include "game/combat/damage_network.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "game/combat/combat_links.h"
#include "game/combat/damage_links.h"
#include "game/combat/damage_rules.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/kill_bookkeeping.h"
#include "game/combat/match_events.h"
#include "game/combat/player_network.h"
#include "game/combat/player_weapons.h"
#include "game/player/fps_controller.h"
#include "game/player/fps_mouse_look.h"
#include "game/player/soldier_motion.h"
#include "game/player/soldier_ownership.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "game/settings/property_readers.h"
#include "net/package/network_client.h"
#include "net/package/network_identity.h"

namespace game {
namespace {

// Beyond a knife's reach a stab may still land this far off, the positions being samples.
constexpr float kKnifeReachTolerance = 2;

// An actor who is not in the room counts as having no team.
int TeamOf(const net::NetworkClient& client, std::int32_t actor) {
  const net::Player* p = client.FindPlayer(actor);
  return p != nullptr ? props::ReadTeam(p->properties) : props::team::kNone;
}

// Prefers the first-person object and falls back to the third-person one; the result can still be
// null.
const FPSWeapon* WeaponObject(const WeaponSet& entry) {
  if (const FPSWeapon* w = entry.firstPersonWeapon.Get()) return w;
  return entry.thirdPersonWeapon.Get();
}

}  // namespace

// --- set-up ---

void DamageNetwork::Awake() {
  SoldierDamage* flag = GetComponent<SoldierDamage>();
  if (flag == nullptr) flag = Object().AddComponent<SoldierDamage>();
  // Code that knows only SoldierDamage reaches ApplyDamage through this callback, so an existing
  // component is reused rather than doubled.
  flag->request = [this](const DamageRecord& values) { ApplyDamage(values); };
}

void DamageNetwork::Start() {
  // References already filled, for instance from the reflected fields, are kept; the searches only
  // fill gaps.
  if (!playerWeapons) playerWeapons = Object().GetComponentInChildren<PlayerWeapons>(true);
  if (!localMouseLook) localMouseLook = GetComponent<FPSMouseLook>();
  if (!playerAudio)
    if (engine::Transform* audio = GetTransform().Find("PlayerAudio"))
      playerAudio = audio->Object().GetComponent<engine::AudioSource>();
  // Seeding the value here keeps the first Update from recording a weapon change that never took
  // place.
  weaponSeen_ = WeaponShown();
}

// Keeps the last two weapons and the time of the switch, which CheckClaim reads when this soldier
// is the shooter. Going from weapon 2 to 5 at time 12 leaves previous 2, seen 5 and changed at 12.
void DamageNetwork::Update() {
  const int shown = WeaponShown();
  if (shown == weaponSeen_) return;
  previousWeapon_ = weaponSeen_;
  weaponSeen_ = shown;
  weaponChangedAt_ = GetEngine().GetTime().time;
}

// The names must be the same constants the Rpc calls use, or the messages would find no handler.
void DamageNetwork::RegisterRpcs(net::RpcTable& table) {
  table.Add(std::string(kDamageRemote), this, &DamageNetwork::DamageRemote);
  table.Add(std::string(kKillPlayer), this, &DamageNetwork::KillPlayer);
}

void DamageNetwork::Reflect(engine::Reflector& r) {
  r.Field("hitSound", hitSound);
  r.Field("playerAudio", playerAudio);
  r.Field("firstPersonView", firstPersonView);
  r.Field("thirdPersonBody", thirdPersonBody);
  r.Field("playerWeapons", playerWeapons);
  r.Field("localMouseLook", localMouseLook);
}

// --- what this copy knows ---

SoldierBody* DamageNetwork::Body() const { return Object().GetComponentInChildren<SoldierBody>(true); }

SoldierDamage* DamageNetwork::Flag() const { return GetComponent<SoldierDamage>(); }

// A soldier without the flag component counts as alive.
bool DamageNetwork::IsKilled() const {
  const SoldierDamage* flag = Flag();
  return flag != nullptr && flag->playerKilled;
}

std::int32_t DamageNetwork::OwnerActor() const {
  const auto* identity = GetComponent<net::NetworkIdentity>();
  return identity != nullptr ? identity->OwnerActor() : 0;
}

// Without a network identity the soldier is treated as this peer's own.
bool DamageNetwork::IsLocal() const {
  const auto* identity = GetComponent<net::NetworkIdentity>();
  return identity == nullptr || identity->IsMine();
}

// The owner reads its real inventory, while other peers know only the index that arrived in the
// stream; -1 means neither is available.
int DamageNetwork::WeaponShown() const {
  if (IsLocal()) return playerWeapons ? playerWeapons->globalWeaponIndex : -1;
  const auto* stream = GetComponent<PlayerNetwork>();
  return stream != nullptr ? stream->currentWeaponIndex : -1;
}

// A remote copy uses the streamed position once at least one state has arrived; before that, and
// for the local soldier, the transform is the only source.
engine::Vec3 DamageNetwork::PositionShown() const {
  const auto* stream = GetComponent<PlayerNetwork>();
  if (!IsLocal() && stream != nullptr && stream->states.Count() > 0) return stream->playerPos;
  return GetTransform().Position();
}

// The index can come from a network message, so it is checked against the inventory's size before
// use.
const WeaponSet* DamageNetwork::WeaponAt(std::int32_t index) const {
  PlayerWeapons* weapons = playerWeapons.Get();
  if (weapons == nullptr || index < 0 || index >= weapons->TotalCount()) return nullptr;
  return weapons->WeaponAt(index);
}

std::string_view DamageNetwork::WeaponName(std::int32_t index) const {
  const WeaponSet* entry = WeaponAt(index);
  const FPSWeapon* weapon = entry != nullptr ? WeaponObject(*entry) : nullptr;
  return weapon != nullptr ? std::string_view(weapon->Object().Name()) : std::string_view();
}

int DamageNetwork::GetDMG(std::int32_t weaponIndex, std::int32_t bodyPart) const {
  return damage::HitDamage(WeaponAt(weaponIndex), weaponIndex, bodyPart);
}

// One actor may own several soldiers at once, such as a dead one beside its successor. A living
// soldier replaces whatever was found and a dead one replaces only another dead one, so dead,
// alive, dead yields the living one. Null when the actor has none.
DamageNetwork* SoldierOfActor(engine::Engine& engine, std::int32_t actor) {
  DamageNetwork* found = nullptr;
  for (DamageNetwork* d : engine.FindObjectsOfType<DamageNetwork>()) {
    if (d->OwnerActor() != actor) continue;
    if (found == nullptr || !d->IsKilled() || found->IsKilled()) found = d;
  }
  return found;
}

// --- the request ---

void DamageNetwork::ApplyDamage(const DamageRecord& values) {
  if (IsKilled()) return;
  engine::Engine& engine = GetEngine();
  const GameSettings& settings = Settings(engine);
  const net::NetworkClient& client = engine.Get<net::NetworkClient>();
  // The local soldier is exempt, so damage to oneself passes in team modes too; in free-for-all
  // the teams are not compared at all.
  if (!IsLocal() && settings.currentGameMode != props::kModeFFA && TeamOf(client, OwnerActor()) == settings.ourTeam)
    return;  // friendly fire
  auto* identity = GetComponent<net::NetworkIdentity>();
  if (identity == nullptr) return;  // a soldier outside the network has nobody to ask
  // No health changes here. This peer also receives the message, and DamageRemote does the work
  // there. The sender's actor number travels as the killer, which the receiver compares with the
  // real sender.
  if (!identity->Rpc(std::string(kDamageRemote), net::RpcTarget::All,
                     std::vector<std::int32_t>(values.begin(), values.end()), client.LocalActor()))
    engine.GetLog().Warning("The damage request was not sent: " + client.Core().LastError());
}

// --- the hit ---

HitVerdict DamageNetwork::CheckClaim(std::int32_t attacker, const DamageRecord& values) {
  // Gathers what this peer itself knows about both soldiers, so that HitChecks can compare the
  // claim with it. It runs on the victim's copy, so the weapon record comes from the victim's
  // inventory, looked up by the claimed index.
  engine::Engine& engine = GetEngine();
  const net::NetworkClient& client = engine.Get<net::NetworkClient>();
  HitClaim claim{.attacker = attacker,
                 .victim = OwnerActor(),
                 .weaponIndex = values[0],
                 .bodyPart = values[1],
                 .victimTeam = TeamOf(client, OwnerActor()),
                 .victimPosition = PositionShown()};
  AttackerView view;
  view.team = TeamOf(client, attacker);
  // If the shooter has no soldier here, the view keeps its defaults apart from the team.
  if (const DamageNetwork* shooter = SoldierOfActor(engine, attacker)) {
    view.hasSoldier = true;
    view.alive = !shooter->IsKilled();
    view.diedAt = shooter->DiedAt();
    view.weapon = shooter->WeaponShown();
    view.previousWeapon = shooter->PreviousWeapon();
    view.weaponChangedAt = shooter->WeaponChangedAt();
    view.position = shooter->PositionShown();
  }
  WeaponLimits limits;
  const WeaponSet* entry = WeaponAt(values[0]);
  if (entry != nullptr) {
    limits.fireRate = entry->fireRate;
    // One shotgun blast produces several hits, one for each pellet, so the limits must state how
    // many belong to a single shot.
    limits.pellets = entry->fireType == FireType::Shotgun ? FPSWeapon::kShotgunPellets : 1;
    // A knife gets its reach plus the tolerance, so a knifeRange of 3 gives a limit of 5; guns use
    // bulletRange unchanged.
    if (const FPSWeapon* weapon = WeaponObject(*entry))
      limits.range = entry->fireType == FireType::Knife || weapon->IsKnife()
                         ? static_cast<float>(weapon->knifeRange) + kKnifeReachTolerance
                         : static_cast<float>(weapon->bulletRange);
  }
  // The time is this peer's own clock, and so are the stored weapon change and death times, which
  // keeps them comparable. An index that names no weapon is passed on as null limits.
  return engine.Get<HitChecks>().Check(engine.GetTime().time, claim, view, entry != nullptr ? &limits : nullptr,
                                       Settings(engine).currentGameMode);
}

void DamageNetwork::DamageRemote(const std::vector<std::int32_t>& values, std::int32_t killerID,
                                 const net::MessageInfo& info) {
  // A hit that comes with the soldier's creation finds it set up (and its health restored).
  if (auto* stream = GetComponent<PlayerNetwork>()) stream->EnsureSetUp();
  // A peer may only report its own hits, and the size test guards the three reads below.
  if (info.senderActor != killerID || values.size() != 3) return;
  // The values are weapon index, body part and direction, in that order.
  const DamageRecord record{values[0], values[1], values[2]};
  engine::Engine& engine = GetEngine();
  net::NetworkClient& client = engine.Get<net::NetworkClient>();
  const bool attackersPeer = killerID == client.LocalActor();
  // Every peer checks the claim, so that a claim that costs no health shows nowhere either.
  if (const HitVerdict verdict = CheckClaim(killerID, record); verdict != HitVerdict::Accepted) {
    ++refusedCount_;
    lastRefusal_ = verdict;
    return;
  }

  // The victim's owner feels the hit through indicator, slowdown and sound; on other peers the
  // body flinches.
  if (IsLocal()) {
    engine.Get<DamageLinks>().HitDetector(record[2]);
    if (auto* controller = GetComponent<FPSController>()) controller->fallSlowDown = kHitSlowDown;
    PlayHitSound();
  } else {
    ++flinches_;
    if (SoldierBody* body = Body()) body->DoHitMovement();
  }
  // Hits on a dead soldier still show the effects above, but from here on they change no records
  // and no health.
  if (IsKilled()) return;
  // KillPlayer uses these two for the kill event, since its message carries neither weapon nor
  // body part.
  seenHitWeapon_ = record[0];
  seenHitPart_ = record[1];
  if (const MatchEvents* events = engine.Find<MatchEvents>(); events != nullptr && events->Listening())
    events->Hit({.shooter = killerID,
                 .victim = OwnerActor(),
                 .weapon = WeaponName(record[0]),
                 .bodyPart = record[1],
                 .direction = record[2]});

  // Kept on the victim's copy at the shooter's peer for ReportOnKillersPeer. The name is cleared
  // first so that a shooter with nothing in hand does not leave the previous hit's weapon in the
  // report.
  if (attackersPeer) {
    lastWeaponName.clear();
    if (const FPSController* local = FindLocalSoldier(engine))
      if (const auto* weapons = local->Object().GetComponentInChildren<PlayerWeapons>(true))
        if (const FPSWeapon* inHand = weapons->currentSelectedWeapon.Get()) lastWeaponName = inHand->weaponName;
    lastBodyPart = record[1];
  }

  // A single writer keeps simultaneous hits from several shooters from overwriting each other's
  // result.
  if (!client.IsMasterClient()) return;
  // Once the round has ended its count is closed: the soldiers are being removed, and a death
  // decided now would reach no other peer (the victim's soldier is gone before the call).
  const net::RoomState* room = client.CurrentRoom();
  if (room == nullptr || props::ReadGameStatus(room->properties) != props::status::kRunning) return;
  const net::Player* victim = client.FindPlayer(OwnerActor());
  if (victim == nullptr) return;
  // Health is read from the player's network properties rather than from this object, so the
  // subtraction starts from the shared value.
  const int hp = damage::HealthAfter(props::ReadHealth(victim->properties), GetDMG(record[0], record[1]));
  if (!client.SetPlayerProperties(victim->actor, net::Table{{std::string(props::kPlayerHP), net::Value(hp)}}))
    engine.GetLog().Warning("The health was not written: " + client.Core().LastError());
  if (hp > 0) return;
  if (auto* identity = GetComponent<net::NetworkIdentity>();
      identity == nullptr || !identity->Rpc(std::string(kKillPlayer), net::RpcTarget::All, killerID))
    engine.GetLog().Warning("The death was not sent");
  // Set at once, so a further hit handled before KillPlayer arrives stops at the IsKilled test and
  // does not send a second death.
  if (SoldierDamage* flag = Flag()) flag->playerKilled = true;
}

void DamageNetwork::PlayHitSound() {
  engine::AudioSource* source = playerAudio.Get();
  if (source == nullptr) return;
  source->Stop();
  // The clip is looked up by name only when the source holds a different one, so repeated hits
  // just restart it.
  if (source->clip == nullptr || source->clip->Name() != hitSound)
    source->clip = GetEngine().Get<engine::AudioSystem>().Clips().Find(hitSound);
  source->Play();
}

// --- the death ---

void DamageNetwork::KillPlayer(std::int32_t killerID, const net::MessageInfo& info) {
  if (auto* stream = GetComponent<PlayerNetwork>()) stream->EnsureSetUp();
  engine::Engine& engine = GetEngine();
  net::NetworkClient& client = engine.Get<net::NetworkClient>();
  const net::Player* master = client.MasterClient();
  // Only the master client decides deaths, so the same message from anyone else is counted as
  // refused and dropped.
  if (master == nullptr || info.senderActor != master->actor) {
    ++refusedCount_;
    return;
  }
  if (SoldierDamage* flag = Flag()) flag->playerKilled = true;
  if (auto* motion = GetComponent<SoldierMotion>()) motion->playerKilled = true;  // what the body reads
  // playerKilled cannot serve as this guard: the master sets it in DamageRemote before this call,
  // and would then skip its own counting. The separate flag lets the rest run exactly once on each
  // copy.
  if (deathHandled_) return;
  deathHandled_ = true;
  // CheckClaim passes this time on when the dead soldier is the shooter of a later claim.
  diedAt_ = engine.GetTime().time;
  // The three roles are tested separately because one peer can hold several, such as a master who
  // is also the killer.
  if (IsLocal()) ShowOwnDeath(killerID);
  if (client.IsMasterClient()) CountOnMaster(killerID);
  if (killerID == client.LocalActor()) ReportOnKillersPeer();
  if (const MatchEvents* events = engine.Find<MatchEvents>(); events != nullptr && events->Listening())
    events->Kill(
        {.killer = killerID, .victim = OwnerActor(), .weapon = WeaponName(seenHitWeapon_), .bodyPart = seenHitPart_});
  ++killAnimations_;
  if (SoldierBody* body = Body()) body->PlayKillAnimation();
}

// Swaps the first-person view for the visible body and takes look, weapons and aiming away from
// the player before the round controller is told to arrange the respawn.
void DamageNetwork::ShowOwnDeath(std::int32_t killerID) {
  if (engine::GameObject* body = thirdPersonBody.Get()) body->SetActive(true);
  if (engine::GameObject* view = firstPersonView.Get()) view->SetActive(false);
  if (FPSMouseLook* look = localMouseLook.Get()) look->SetEnabled(false);
  if (PlayerWeapons* weapons = playerWeapons.Get()) {
    weapons->SetEnabled(false);
    weapons->isFiring = false;
  }
  Settings(GetEngine()).EndAiming();
  GetEngine().Get<DamageLinks>().DeathRespawn(killerID);
}

void DamageNetwork::CountOnMaster(std::int32_t killerID) {
  net::NetworkClient& client = GetEngine().Get<net::NetworkClient>();
  const net::RoomState* room = client.CurrentRoom();
  if (room == nullptr) return;
  // All new values are computed from one state of players and room before the first write, so no
  // write can influence the others.
  const KillWrites writes =
      CountDeath(client.Players(), room->properties, OwnerActor(), killerID, Settings(GetEngine()).currentGameMode);
  bool written = true;
  // The call stands left of the && so that it is made even after an earlier write has failed; the
  // other way round, one failure would skip the remaining players.
  for (const auto& [actor, table] : writes.players) written = client.SetPlayerProperties(actor, table) && written;
  if (writes.room) written = client.SetRoomProperties(*writes.room) && written;
  if (!written) GetEngine().GetLog().Warning("The kill was not counted: " + client.Core().LastError());
}

// Builds the feed entry from what DamageRemote stored at the last accepted hit. With "Rifle" in
// hand and body part 0 the text is "[Rifle] -> Headshot".
void DamageNetwork::ReportOnKillersPeer() {
  const net::NetworkClient& client = GetEngine().Get<net::NetworkClient>();
  const net::Player* victim = client.FindPlayer(OwnerActor());
  std::string text = "[" + lastWeaponName + "]";
  // The victim may already have left the room; the entry then has an empty name and no team.
  std::string killedName = victim != nullptr ? victim->name : std::string();
  int killedTeam = victim != nullptr ? props::ReadTeam(victim->properties) : props::team::kNone;
  if (lastBodyPart == 0) text += " -> Headshot";
  // A fall has no weapon or shooter to show, so it replaces the text, name and team built above.
  if (lastBodyPart == damage::kFallBodyPart) {
    text = "fell";
    killedName = "down";
    killedTeam = 0;
  }
  GetEngine().Get<DamageLinks>().ReportKill(killedName, text, killedTeam);
  // The body part goes on unchanged; CombatLinks turns -1 into a body hit before paying.
  GetEngine().Get<CombatLinks>().AddKillCash(lastBodyPart);
}

}  // namespace game
