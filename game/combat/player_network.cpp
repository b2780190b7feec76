/*
 * Runs one networked soldier, either as its owner's own or as a copy on another peer. EnsureSetUp
 * settles which it is, and the later steps branch on isMine. The owner's Write puts position, aim
 * point, weapon, firing and movement state on the stream; a copy's Read stores them, and Update
 * shows them, the position a little in the past. Single shots and reloads travel as calls instead.
 * Messages may come before Start, so their handlers call EnsureSetUp themselves.
 */
#include "game/combat/player_network.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/core/engine.h"
#include "engine/core/method_table.h"
#include "engine/core/reflect.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/material_library.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "game/combat/combat_links.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/player_weapons.h"
#include "game/player/fps_controller.h"
#include "game/player/fps_mouse_look.h"
#include "game/player/soldier_damage.h"
#include "game/player/soldier_motion.h"
#include "game/player/soldier_ownership.h"
#include "game/settings/game_settings.h"
#include "game/settings/property_readers.h"
#include "net/package/network_client.h"
#include "net/package/network_identity.h"

namespace game {
namespace {

// The aim point lies this far along the view.
constexpr float kAimDistance = 100;
// A shown position this far from the newest sample counts as moving.
constexpr float kMovingDistance = 0.1f;
// The physics layer ray casts skip: shots pass the movement capsule and meet the hit boxes.
constexpr int kSoldierLayer = 2;
// The hit boxes' own layer: no soldier's capsule (its own, around them, least of all) meets them
// as a trigger, so the physics neither looks for nor raises those pairs, which nobody hears.
constexpr int kHitBoxLayer = 8;
constexpr std::string_view kHitBoxTag = "Body";

// An aim point is believed within twice the world's bounds (it lies 100 units along the view).
bool BelievableAim(engine::Vec3 aim) {
  constexpr float kBound = StateBuffer::kWorldBound * 2;
  return engine::math::IsFinite(aim) && std::fabs(aim.x) <= kBound && std::fabs(aim.y) <= kBound &&
         std::fabs(aim.z) <= kBound;
}

// Degrees above the horizon, from -90 to 90. The flat length is never negative, so looking
// straight up gives 90 without a division: (0, 0.5, 0.866) gives atan2(0.5, 0.866), about 30.
float PitchOf(engine::Vec3 forward) {
  const float flat = std::sqrt(forward.x * forward.x + forward.z * forward.z);
  return glm::degrees(std::atan2(forward.y, flat));
}

void Place(engine::Text* label, engine::Vec2 viewport) {
  if (label == nullptr) return;
  if (auto* rect = label->GetComponent<engine::RectTransform>()) {
    // Both anchors take the same point, which pins the label to a place in the viewport whatever
    // the size of the canvas.
    rect->anchorMin = viewport;
    rect->anchorMax = viewport;
  }
}

}  // namespace

// A viewer without a team sees the name of every living soldier, in any mode. A viewer with a team
// sees only teammates, and in FFA nobody, since equal team values mean nothing there.
bool ShowsNameLabel(int soldierTeam, int ourTeam, std::string_view gameMode, bool alive) {
  if (!alive) return false;
  if (ourTeam == props::team::kNone) return true;
  return soldierTeam == ourTeam && gameMode != props::kModeFFA;
}

// A soldier without a SoldierDamage component counts as alive.
bool PlayerNetwork::PlayerKilled() const {
  const auto* damage = GetComponent<SoldierDamage>();
  return damage != nullptr && damage->playerKilled;
}

SoldierMotion* PlayerNetwork::Motion() const { return GetComponent<SoldierMotion>(); }

void PlayerNetwork::Start() { EnsureSetUp(); }

void PlayerNetwork::EnsureSetUp() {
  if (setUp_) return;
  // Set before the work, so a call that comes back here during set-up returns at once.
  // RestoreHealth on other soldiers also reads this flag through SetUp().
  setUp_ = true;
  const auto* identity = GetComponent<net::NetworkIdentity>();
  // An object without a network identity is treated as the local player's own, with actor number
  // 0.
  isMine = identity == nullptr || identity->IsMine();
  playerID = identity != nullptr ? identity->OwnerActor() : 0;
  net::NetworkClient& client = GetEngine().Get<net::NetworkClient>();
  const net::Player* owner = client.FindPlayer(playerID);

  PlayerWeapons* weapons = playerWeapons.Get();
  if (weapons != nullptr) {
    weapons->fpsController = engine::Ref<FPSController>(GetComponent<FPSController>());
    // The callbacks hold a handle instead of a bare this and look it up on each call, so one that
    // outlives the soldier does nothing. Both must be in place before QuickSetup, which hands them
    // on to the weapons.
    const engine::Ref<PlayerNetwork> self(this);
    weapons->links.fireSingleRemote = [self] {
      if (PlayerNetwork* pn = self.Get()) pn->FireSingleRemote();
    };
    weapons->links.doReload = [self] {
      if (PlayerNetwork* pn = self.Get()) pn->DoReload();
    };
    weapons->QuickSetup(isMine);  // also links the weapons to the body's fire and reload
  }
  // Must precede WearTeamLook, which copies the object's name into the name labels.
  if (owner != nullptr) Object().SetName(owner->name);
  Object().SetLayer(kSoldierLayer);
  if (SoldierMotion* motion = Motion()) {
    if (weapons != nullptr) motion->aimCamera = weapons->playerCamera;
  }
  // From here on the two kinds of soldier differ: the owner's shows the first-person rig and hides
  // its body and label, a copy does the reverse and takes no input.
  if (isMine) SetUpLocal();
  else SetUpRemote();
  if (client.IsMasterClient()) RestoreHealth();
  // The team is read once, here; WearTeamLook and PlaceNameLabel work from this stored value, so a
  // later change of the owner's property does not reach them.
  playerTeam = owner != nullptr ? props::ReadTeam(owner->properties) : props::team::kNone;
  WearTeamLook();
}

void PlayerNetwork::SetUpLocal() {
  if (engine::GameObject* rig = firstPersonView.Get()) rig->SetActive(true);
  if (engine::GameObject* body = soldierAnimation.Get()) body->SetActive(false);
  if (engine::GameObject* label = nameLabelTransform.Get()) label->SetActive(false);
  Object().SetTag(std::string(kLocalSoldierTag));
}

// Switches off what would move, turn or fire the copy from local input, since Update drives it
// from the stream. The components stay attached: FootstepStep still needs the controller's speeds,
// and the weapons still play remote shots.
void PlayerNetwork::SetUpRemote() {
  if (auto* yaw = GetComponent<FPSMouseLook>()) yaw->SetEnabled(false);
  if (auto* controller = GetComponent<FPSController>()) controller->SetEnabled(false);
  if (PlayerWeapons* weapons = playerWeapons.Get()) weapons->SetEnabled(false);
  if (engine::GameObject* rig = firstPersonView.Get()) rig->SetActive(false);
  if (engine::GameObject* body = soldierAnimation.Get()) {
    // The body has to be active before its SoldierBody is set up.
    if (!body->ActiveSelf()) body->SetActive(true);
    if (auto* animation = body->GetComponent<SoldierBody>()) animation->Setup();
  }
  if (auto* physics = GetEngine().Find<engine::Physics>())
    physics->SetLayersTrigger(kSoldierLayer, kHitBoxLayer, false);
  SetupBoxes(headHitBoxes, HitBox::Head);
  SetupBoxes(torsoHitBoxes, HitBox::Torso);
  SetupBoxes(limbsHitBoxes, HitBox::Limbs);
  if (auto* links = GetEngine().Find<CombatLinks>()) links->OtherSoldierStarted(Object());
}

// Turns each collider into a hit box that reports to this soldier. An existing HitBox is reused,
// so a box never gets two and one shot is not counted twice. Empty handles are skipped. The box's
// layer must differ from the soldier's own, which ray casts skip, or shots would pass through it.
void PlayerNetwork::SetupBoxes(const std::vector<engine::Ref<engine::Collider>>& tmpBoxes, HitBox::BodyPart bp) {
  for (const engine::Ref<engine::Collider>& box : tmpBoxes) {
    engine::Collider* collider = box.Get();
    if (collider == nullptr) continue;
    collider->SetTrigger(true);
    HitBox* hitBox = collider->GetComponent<HitBox>();
    if (hitBox == nullptr) hitBox = collider->Object().AddComponent<HitBox>();
    hitBox->AssignVariables(*this, bp);
    collider->Object().SetTag(std::string(kHitBoxTag));
    collider->Object().SetLayer(kHitBoxLayer);
  }
}

// Every spawn restores its owner's health once, on the master client; but only for the owner's
// one live soldier: a second soldier created while the first lives heals nobody and is removed.
void PlayerNetwork::RestoreHealth() {
  net::NetworkClient& client = GetEngine().Get<net::NetworkClient>();
  for (const PlayerNetwork* other : GetEngine().FindObjectsOfType<PlayerNetwork>()) {
    // Soldiers that have not been set up yet are passed over, so of two live ones the first to get
    // here stays and the later one goes. A killed soldier, or one already due for removal, does
    // not block its owner's next spawn.
    if (other == this || !other->SetUp() || other->playerID != playerID || other->PlayerKilled() ||
        other->Object().DestroyRequested())
      continue;
    GetEngine().GetLog().Warning("A second live soldier of player " + std::to_string(playerID) + " is removed");
    // If the network client will not destroy the object, it is removed on this peer alone.
    if (!client.Destroy(&Object())) GetEngine().Destroy(&Object());
    return;
  }
  const net::Table health{{std::string(props::kPlayerHP), net::Value(props::kDefaultHealth)}};
  if (!client.SetPlayerProperties(playerID, health))
    GetEngine().GetLog().Warning("Health was not restored: " + client.Core().LastError());
}

void PlayerNetwork::WearTeamLook() {
  // A soldier on neither team keeps the look and the label texts it came with.
  if (playerTeam != props::team::kA && playerTeam != props::team::kB) return;
  auto& materials = GetEngine().Get<engine::RenderScene>().Materials();
  engine::MeshRenderer* body = soldierBody.Get();
  // The repaint needs both the look and a body renderer; if either is missing, the parts stay as
  // they are and the steps below still run.
  if (auto look = materials.Find(playerTeam == props::team::kA ? teamALook : teamBLook); look && body) {
    // Every part of the soldier that wears a team's look wears this team's (the skeleton's parts
    // come in the template's look); weapons and hands keep their own.
    for (engine::MeshRenderer* part : Object().GetComponentsInChildren<engine::MeshRenderer>(true)) {
      const std::string& worn = part->SharedMaterialName();
      if (part == body || worn == teamALook || worn == teamBLook) part->SetSharedMaterial(look);
    }
  }
  if (isMine) {
    // Read after the repaint, because the first-person hands copy the texture and color the body
    // now draws. Done earlier, they would show the template's look.
    const engine::Material* worn = body != nullptr ? body->DrawnMaterial() : nullptr;
    if (auto hands = materials.Find(fpsHandMaterial); hands != nullptr && worn != nullptr) {
      hands->SetMainTexture(worn->MainTexture());
      hands->SetColor(worn->GetColor());
    }
    return;
  }
  const GameSettings& settings = Settings(GetEngine());
  // The shadow label gets the same text as the main one, but only the main one takes the team
  // color.
  for (engine::Text* label : {nameLabel.Get(), nameLabelShadow.Get()})
    if (label != nullptr) label->text = Object().Name();
  if (engine::Text* label = nameLabel.Get())
    label->color = playerTeam == props::team::kA ? settings.teamAColor : settings.teamBColor;
}

// --- the stream ---

void PlayerNetwork::OnSerializeState(net::StateStream& stream, const net::MessageInfo& info) {
  if (stream.IsWriting()) {
    if (setUp_) Write(stream);  // the owner writes nothing before its start
    return;
  }
  // A state may arrive before this object's Start, and isMine means nothing until set-up has run.
  EnsureSetUp();
  if (!isMine) Read(stream, info);
}

// The order and types here are the format of the stream: Read receives the same five values in the
// same sequence, so a change to one needs the same change in the other.
void PlayerNetwork::Write(net::StateStream& stream) {
  const FPSController* controller = GetComponent<FPSController>();
  const PlayerWeapons* weapons = playerWeapons.Get();
  const engine::GameObject* camera = weapons != nullptr ? weapons->playerCamera.Get() : nullptr;
  // Without a camera the aim follows the body's own facing.
  const engine::Transform& view = camera != nullptr ? camera->GetTransform() : GetTransform();
  stream.Send(GetTransform().Position());
  // Sends a point instead of an angle: a view at (0, 2, 0) looking along z sends (0, 2, 100). A
  // copy can then turn both its body and its camera towards it.
  stream.Send(view.Position() + view.Forward() * kAimDistance);
  stream.Send(weapons != nullptr ? weapons->globalWeaponIndex : -1);
  stream.Send(weapons != nullptr && weapons->isFiring);
  stream.Send(controller != nullptr ? controller->movementState : 0);
}

void PlayerNetwork::Read(net::StateStream& stream, const net::MessageInfo& info) {
  // Everything is read into locals first, so a short or refused message leaves the last good state
  // whole instead of half replaced.
  engine::Vec3 position, aim;
  int weapon = -1, state = 0;
  bool firing = false;
  if (!stream.Receive(position) || !stream.Receive(aim) || !stream.Receive(weapon) || !stream.Receive(firing) ||
      !stream.Receive(state))
    return;
  // An implausible aim or movement state drops the entire sample, its position included.
  if (!BelievableAim(aim) || state < FPSController::kWalking || state > FPSController::kClimbing) return;
  const StateBuffer::Added added = states.Add(info.serverTime, position);
  if (added == StateBuffer::Added::OutOfOrder) GetEngine().GetLog().Warning("State inconsistent");
  // Only a sample the buffer kept may replace the aim, weapon and firing values; otherwise a late
  // message would bring back an older weapon or restart firing that has ended.
  if (added != StateBuffer::Added::Kept) return;
  playerPos = position;
  aimPos = aim;
  currentWeaponIndex = weapon;
  isFiringRemote = firing;
  receivedMovementState = state;
}

// --- every frame ---

void PlayerNetwork::Update() {
  // Taken before InterpolatePosition moves a copy, so that ShowMotion can derive its velocity from
  // this frame's step.
  const engine::Vec3 before = GetTransform().Position();
  const float dt = GetEngine().GetTime().deltaTime;
  if (isMine) {
    const FPSController* controller = GetComponent<FPSController>();
    FootstepStep(controller != nullptr ? controller->movementState : FPSController::kWalking);
    ShowMotion(before, dt);
    return;
  }
  // The order matters to ShowMotion below: it uses the distance d measured here and the camera
  // pitch that TurnToAim sets.
  InterpolatePosition();
  TurnToAim(dt);
  // While the streamed flag is on, the copy's weapon is asked to fire on every frame; shots sent
  // one by one come through FireRemoteRPC instead.
  if (isFiringRemote)
    if (PlayerWeapons* weapons = playerWeapons.Get()) weapons->FireRemote();
  FollowWeapon();
  PlaceNameLabel();
  ShowMotion(before, dt);
  if (receivedMovementState >= 0) FootstepStep(receivedMovementState);
}

void PlayerNetwork::InterpolatePosition() {
  engine::Transform& self = GetTransform();
  // A copy that has received nothing stays at its creation pose, still and silent.
  d = states.Count() > 0 ? glm::length(self.Position() - states[0].pos) : 0;
  // Shows the copy interpolationBackTime seconds behind the server, where samples have normally
  // arrived on both sides of the wanted moment. With a back time of 0.1, server time 50.0 asks for
  // the position at 49.9. With no answer the copy stays where it is.
  const double serverTime = GetEngine().Get<net::NetworkClient>().ServerTime();
  if (const std::optional<engine::Vec3> shown = states.PositionAt(serverTime - interpolationBackTime))
    self.SetPosition(*shown);
}

void PlayerNetwork::TurnToAim(float dt) {
  engine::Transform& self = GetTransform();
  // Closes a share of the remaining gap each frame, which hides the steps between samples. With a
  // smoother of 10 and a frame of 0.02 seconds, a fifth of the gap goes.
  smoothAimPos = engine::math::Lerp(smoothAimPos, aimPos, dt * positionSmoother);
  if (aimPos == engine::Vec3(0, 0, 0)) return;
  // The height is dropped so the body only yaws and stays upright; the camera below takes the full
  // direction, pitch included.
  const engine::Vec3 flat(smoothAimPos.x - self.Position().x, 0, smoothAimPos.z - self.Position().z);
  // An aim point right above or at the soldier leaves no direction to face, so the last rotation
  // is kept.
  if (glm::length(flat) > 1e-4f) self.SetRotation(engine::math::LookRotation(flat, engine::Vec3(0, 1, 0)));
  PlayerWeapons* weapons = playerWeapons.Get();
  if (engine::GameObject* camera = weapons != nullptr ? weapons->playerCamera.Get() : nullptr)
    if (glm::length(smoothAimPos - camera->GetTransform().Position()) > 1e-4f)
      camera->GetTransform().LookAt(smoothAimPos);
}

// A streamed index that names no weapon keeps the weapon in hand, and is remembered like any
// other, so it is not tried again every frame.
void PlayerNetwork::FollowWeapon() {
  if (currentWeaponIndex == previousWeaponIndex) return;
  previousWeaponIndex = currentWeaponIndex;
  PlayerWeapons* weapons = playerWeapons.Get();
  if (weapons == nullptr || weapons->WeaponAt(currentWeaponIndex) == nullptr) return;
  // SwitchWeaponRemote takes no argument, so the index has to be stored first.
  weapons->globalWeaponIndex = currentWeaponIndex;
  weapons->SwitchWeaponRemote();
}

void PlayerNetwork::PlaceNameLabel() {
  engine::GameObject* label = nameLabelTransform.Get();
  if (label == nullptr) return;
  const GameSettings& settings = Settings(GetEngine());
  // Asked again every frame, so a death or a change of the viewer's team or mode hides or shows
  // the label at once.
  if (!ShowsNameLabel(playerTeam, settings.ourTeam, settings.currentGameMode, !PlayerKilled())) {
    if (label->ActiveSelf()) label->SetActive(false);
    return;
  }
  if (!label->ActiveSelf()) label->SetActive(true);
  const engine::Camera* camera = mainCamera.Get();
  if (camera != nullptr && camera->Object().ActiveInHierarchy()) {
    const engine::Vec3 own = GetTransform().Position();
    // The label rises with the distance to the camera, because perspective shrinks the gap between
    // it and the soldier's head.
    offset = glm::length(camera->GetTransform().Position() - own) * kLabelRisePerUnit;
    screenPos = camera->WorldToViewportPoint({own.x, own.y + kLabelHeight + offset, own.z});
    // A point behind the camera would still project to viewport coordinates, mirrored, so the
    // label is moved off the screen instead of appearing in front of a viewer who looks away.
    const engine::Vec2 at =
        screenPos.z > 0 ? engine::Vec2(screenPos.x, screenPos.y) : engine::Vec2(kOffScreen, kOffScreen);
    Place(nameLabel.Get(), at);
    Place(nameLabelShadow.Get(), at);
  } else if (engine::Camera* main = GetEngine().Get<engine::RenderScene>().MainCamera()) {
    // Only remembers the camera; the label is placed with it from the next frame on. This also
    // runs when the remembered camera has been switched off, which is how the label moves over to
    // a new main camera.
    mainCamera = engine::Ref<engine::Camera>(main);
  }
  // Set anew each frame, because TurnToAim has just turned the soldier and the label with it.
  label->GetTransform().SetRotation(engine::Quat(1, 0, 0, 0));
}

void PlayerNetwork::ShowMotion(engine::Vec3 before, float dt) {
  SoldierMotion* motion = Motion();
  if (motion == nullptr) return;
  // A frame of zero length would divide by zero, so it reports no velocity. A copy that moved 0.1
  // units in 0.02 seconds reports 5 units per second.
  motion->velocity = dt > 0 ? (GetTransform().Position() - before) / dt : engine::Vec3(0, 0, 0);
  motion->playerKilled = PlayerKilled();
  if (const engine::GameObject* camera = motion->aimCamera.Get())
    motion->aimPitch = PitchOf(camera->GetTransform().Forward());
  if (isMine) {
    // The owner's soldier takes its state straight from the controller. A copy's controller is
    // disabled, so the lines below use the stream.
    if (const FPSController* controller = GetComponent<FPSController>()) {
      motion->movementState = controller->movementState;
      motion->isMoving = controller->isMoving;
    }
    return;
  }
  if (receivedMovementState >= 0) motion->movementState = receivedMovementState;
  // A copy moves for as long as it trails its newest sample: 0.25 units behind counts as moving,
  // 0.05 as standing.
  motion->isMoving = d > kMovingDistance;
}

// --- footsteps ---

void PlayerNetwork::FootstepStep(int movementState) {
  if (PlayerKilled()) {
    if (engine::AudioSource* audio = walkingAudio.Get(); audio != nullptr && audio->IsPlaying()) audio->Stop();
    return;
  }
  // Called every frame, but only a change of state goes further. Otherwise each frame would cancel
  // the step timer and start it again, and its first delay might never run out.
  if (movementState == movementStateLocal) return;
  movementStateLocal = movementState;
  PlayWalkingSound();
}

void PlayerNetwork::PlayWalkingSound() {
  // Cancelled first so that only one step timer runs, and so that going airborne, which starts
  // none, ends the old one.
  CancelInvoke(kStepMethod);
  stepLength = 0;
  const FPSController* controller = GetComponent<FPSController>();
  if (controller == nullptr) return;
  // The time between steps is step distance over speed: a distance of 2 at speed 4 gives one step
  // every 0.5 seconds.
  switch (movementStateLocal) {
    case FPSController::kWalking: stepLength = kStepDistance / controller->walkSpeed; break;
    case FPSController::kSlowWalking: stepLength = kStepDistance / controller->runSpeed; break;
    case FPSController::kCrouching: stepLength = kStepDistance / controller->crouchSpeed; break;
    case FPSController::kClimbing: stepLength = kLadderStepDistance / controller->ladderSpeed; break;
    default: return;  // airborne: no footsteps
  }
  // A speed of zero gives an infinite interval and a negative one an interval below zero; neither
  // may start a timer.
  if (std::isfinite(stepLength) && stepLength > 0) InvokeRepeating(kStepMethod, kFirstStepDelay, stepLength);
  else stepLength = 0;
}

// The timer keeps running while the soldier stands still. Each tick cuts off the previous clip and
// plays a new one only if the soldier moves, so steps stop and resume without a new timer.
void PlayerNetwork::PlayWalkingSoundInvoke() {
  engine::AudioSource* audio = walkingAudio.Get();
  if (audio == nullptr) return;
  audio->Stop();
  const FPSController* controller = GetComponent<FPSController>();
  const SoldierMotion* motion = Motion();
  // A copy relies on the isMoving that ShowMotion last wrote, the owner on its controller.
  const bool moving = isMine ? controller != nullptr && controller->isMoving : motion != nullptr && motion->isMoving;
  if (!moving) return;
  const std::vector<std::string>& clips = movementStateLocal == FPSController::kClimbing ? ladderSounds : walkingSounds;
  // An empty list has no index to draw.
  if (clips.empty()) return;
  const std::string& name =
      clips[static_cast<std::size_t>(GetEngine().GetRandom().Range(0, static_cast<int>(clips.size())))];
  audio->clip = GetEngine().Get<engine::AudioSystem>().Clips().Find(name);
  audio->Play();
  ++footstepsPlayed;
  lastFootstep = name;
}

// --- calls ---

void PlayerNetwork::FireSingleRemote() {
  // Others leaves out the sender, whose own weapon has already fired. Without a network identity
  // nothing is sent.
  if (auto* identity = GetComponent<net::NetworkIdentity>())
    (void)identity->Rpc(std::string(kFireRemoteRpc), net::RpcTarget::Others);
}

void PlayerNetwork::DoReload() {
  if (auto* identity = GetComponent<net::NetworkIdentity>())
    (void)identity->Rpc(std::string(kDoReloadRemoteRpc), net::RpcTarget::Others);
}

// Only the soldier's owner makes its copies fire or reload.
void PlayerNetwork::FireRemoteRPC(const net::MessageInfo& info) {
  EnsureSetUp();
  if (!FromOwner(info) || isMine) return;
  if (PlayerWeapons* weapons = playerWeapons.Get()) weapons->FireRemote();
}

// A reload shows once at a time: calls while the copy's reload still plays change nothing.
void PlayerNetwork::DoReloadRemote(const net::MessageInfo& info) {
  EnsureSetUp();
  if (!FromOwner(info) || isMine) return;
  PlayerWeapons* weapons = playerWeapons.Get();
  FPSWeapon* weapon = weapons != nullptr ? weapons->currentSelectedWeapon.Get() : nullptr;
  if (weapon == nullptr) return;
  const double now = GetEngine().GetTime().time;
  // A reload of 2.5 seconds shown at time 10 ignores further calls until 12.5. A weapon without
  // settings adds 0, so it blocks only calls from earlier in time.
  if (now < reloadShownUntil_) return;
  const WeaponSet* entry = weapon->wSettings();
  reloadShownUntil_ = now + (entry != nullptr ? entry->reloadTime : 0);
  weapon->ReloadNetworkSync();
}

// The names must be those FireSingleRemote and DoReload send, or the calls find no handler.
void PlayerNetwork::RegisterRpcs(net::RpcTable& table) {
  table.Add(std::string(kFireRemoteRpc), this, &PlayerNetwork::FireRemoteRPC);
  table.Add(std::string(kDoReloadRemoteRpc), this, &PlayerNetwork::DoReloadRemote);
}

void PlayerNetwork::RegisterMethods(engine::MethodTable& t) {
  // InvokeRepeating and CancelInvoke know the footstep tick only by this name.
  t.Add(std::string(kStepMethod), [this] { PlayWalkingSoundInvoke(); });
}

// Lists the references and settings that come from outside. State worked out at run time, such as
// isMine, playerID, playerTeam and the received samples, is left out, because EnsureSetUp and Read
// fill it.
void PlayerNetwork::Reflect(engine::Reflector& r) {
  r.Field("soldierAnimation", soldierAnimation);
  r.Field("soldierBody", soldierBody);
  r.Field("teamALook", teamALook);
  r.Field("teamBLook", teamBLook);
  r.Field("fpsHandMaterial", fpsHandMaterial);
  r.Field("playerWeapons", playerWeapons);
  r.Field("firstPersonView", firstPersonView);
  r.Field("nameLabelTransform", nameLabelTransform);
  r.Field("nameLabel", nameLabel);
  r.Field("nameLabelShadow", nameLabelShadow);
  r.Field("walkingAudio", walkingAudio);
  r.Field("walkingSounds", walkingSounds);
  r.Field("ladderSounds", ladderSounds);
  r.Field("headHitBoxes", headHitBoxes);
  r.Field("torsoHitBoxes", torsoHitBoxes);
  r.Field("limbsHitBoxes", limbsHitBoxes);
  r.Field("interpolationBackTime", interpolationBackTime);
  r.Field("positionSmoother", positionSmoother);
}

}  // namespace game
