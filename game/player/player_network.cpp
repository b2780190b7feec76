/*
 * Carries one soldier's state between its owner and the other copies. Start settles which side
 * this copy is on, and the stream is ignored until then. The owner's side only writes samples; on
 * the others Read stores them and Update moves and turns the soldier from what is stored. On both
 * sides Update ends in ShowMotion, which passes the result to the SoldierMotion on the same object
 * for the body to animate.
 */
#include "game/player/player_network.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/math/mathf.h"
#include "game/player/fps_controller.h"
#include "game/player/soldier_motion.h"
#include "net/package/network_client.h"
#include "net/package/network_identity.h"

namespace game {
namespace {

// The aim point lies this far along the view.
constexpr float kAimDistance = 100;

// A shown position this far from the newest sample counts as moving.
constexpr float kMovingDistance = 0.1f;

bool Finite(engine::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Elevation of a direction in degrees, positive upwards: (0, 1, 1) gives 45. Using atan2 on the
// horizontal length keeps a vertical view valid, at 90 or -90.
float PitchOf(engine::Vec3 forward) {
  const float flat = std::sqrt(forward.x * forward.x + forward.z * forward.z);
  return glm::degrees(std::atan2(forward.y, flat));
}

}  // namespace

void PlayerNetwork::Start() {
  const auto* identity = GetComponent<net::NetworkIdentity>();
  // A soldier without a network identity counts as the owner's, so it takes no samples and is not
  // moved from here.
  isMine = identity == nullptr || identity->IsMine();
  started_ = true;
}

void PlayerNetwork::OnSerializeState(net::StateStream& stream, const net::MessageInfo& info) {
  if (!started_) return;  // the owner writes nothing before its start
  if (stream.IsWriting()) {
    Write(stream);
  } else if (!isMine) {
    Read(stream, info);
  }
}

void PlayerNetwork::Write(net::StateStream& stream) {
  const FPSController* controller = GetComponent<FPSController>();
  const engine::GameObject* camera = controller != nullptr ? controller->playerCamera.Get() : nullptr;
  const engine::Transform& view = camera != nullptr ? camera->GetTransform() : GetTransform();
  // The order and types of these five values are the message format; Read must take them in the
  // same order.
  stream.Send(GetTransform().Position());
  stream.Send(view.Position() + view.Forward() * kAimDistance);
  stream.Send(currentWeaponIndex);  // the weapon inventory fills this in
  stream.Send(false);  // firing: likewise
  stream.Send(controller != nullptr ? controller->movementState : 0);
}

void PlayerNetwork::Read(net::StateStream& stream, const net::MessageInfo& info) {
  engine::Vec3 position, aim;
  int weapon = -1, state = 0;
  bool firing = false;
  // The values go into locals first, so a message that ends early leaves the last sample's fields
  // untouched.
  if (!stream.Receive(position) || !stream.Receive(aim) || !stream.Receive(weapon) || !stream.Receive(firing) ||
      !stream.Receive(state))
    return;
  // A non-finite aim would stay in smoothAimPos, since each frame smooths on from the previous
  // value. The whole sample is dropped before anything is stored.
  if (!Finite(aim) || state < FPSController::kWalking || state > FPSController::kClimbing) return;
  const StateBuffer::Added added = states.Add(info.serverTime, position);
  if (added == StateBuffer::Added::OutOfOrder) GetEngine().GetLog().Warning("State inconsistent");
  if (added != StateBuffer::Added::Kept) return;
  playerPos = position;
  aimPos = aim;
  currentWeaponIndex = weapon;
  isFiringRemote = firing;
  receivedMovementState = state;
}

void PlayerNetwork::Update() {
  engine::Transform& self = GetTransform();
  const engine::Vec3 before = self.Position();
  const float dt = GetEngine().GetTime().deltaTime;
  if (isMine) {
    ShowMotion(before, dt);
    return;
  }
  const double serverTime = GetEngine().Get<net::NetworkClient>().ServerTime();
  if (const std::optional<engine::Vec3> shown = states.PositionAt(serverTime - interpolationBackTime)) {
    // Measured before the move, so it compares last frame's shown position with the newest sample.
    // When there is no position to show, d keeps its value.
    d = glm::length(self.Position() - states[0].pos);
    self.SetPosition(*shown);
  }
  smoothAimPos = engine::math::Lerp(smoothAimPos, aimPos, dt * positionSmoother);
  // A zero aim point means no sample has been kept yet, and the soldier keeps its rotation.
  if (aimPos != engine::Vec3(0, 0, 0)) {
    // The height is left out so that the body turns only about the vertical; looking up or down
    // reaches it through aimPitch.
    const engine::Vec3 flat(smoothAimPos.x - self.Position().x, 0, smoothAimPos.z - self.Position().z);
    if (glm::length(flat) > 1e-4f) self.SetRotation(engine::math::LookRotation(flat, engine::Vec3(0, 1, 0)));
  }
  ShowMotion(before, dt);
}

void PlayerNetwork::ShowMotion(engine::Vec3 before, float dt) {
  auto* motion = GetComponent<SoldierMotion>();
  if (motion == nullptr) return;
  const engine::Vec3 now = GetTransform().Position();
  motion->velocity = dt > 0 ? (now - before) / dt : engine::Vec3(0, 0, 0);
  const FPSController* controller = GetComponent<FPSController>();
  if (controller != nullptr) motion->aimCamera = controller->playerCamera;
  if (const engine::GameObject* camera = motion->aimCamera.Get())
    motion->aimPitch = PitchOf(camera->GetTransform().Forward());
  if (isMine) {
    if (controller == nullptr) return;
    motion->movementState = controller->movementState;
    motion->isMoving = controller->isMoving;
    return;
  }
  // The value is -1 until a sample is kept; until then the body keeps the state it has.
  if (receivedMovementState >= 0) motion->movementState = receivedMovementState;
  // Movement is not sent but read from the lag: at 5 units a second and the default delay of 0.37
  // the shown position trails by up to 1.85 units, and the gap closes once the owner stands still.
  motion->isMoving = d > kMovingDistance;
}

void PlayerNetwork::Reflect(engine::Reflector& r) {
  r.Field("interpolationBackTime", interpolationBackTime);
  r.Field("positionSmoother", positionSmoother);
}

}  // namespace game
