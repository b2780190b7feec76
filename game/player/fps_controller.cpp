/*
 * Builds one velocity per frame, moveDirection, and moves the character controller by it. Update
 * chooses between the dead, ladder, ground and air cases using the isGrounded left by the previous
 * move, then moves and refreshes it. FixedUpdate probes the slope under the soldier, and OnGround
 * uses that result to slide. The pair falling and fallStartLevel is set in the air or on a ladder
 * and settled at the landing, where a long enough drop becomes damage.
 */
#include "game/player/fps_controller.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/math/mathf.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "game/player/soldier_damage.h"
#include "game/settings/game_settings.h"

namespace game {
namespace {

using engine::Vec3;
using engine::math::Lerp;

const Vec3 kZero(0, 0, 0);
constexpr std::string_view kMoveCameraCrouch = "MoveCameraCrouch";

// The stick as the controller takes it: each axis within -1..1.
engine::Vec2 Stick(engine::Vec2 raw) {
  // A value that is not finite counts as no input; a NaN would otherwise spread into the velocity
  // and the position.
  const auto axis = [](float v) { return std::isfinite(v) ? engine::math::Clamp(v, -1.0f, 1.0f) : 0.0f; };
  return {axis(raw.x), axis(raw.y)};
}

// The float as default decimal text ("12", "10.5").
std::string FloatText(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

}  // namespace

engine::CharacterController* FPSController::Controller() const {
  return Object().GetComponent<engine::CharacterController>();
}

engine::Transform* FPSController::View() const {
  engine::GameObject* view = firstPersonView.Get();
  return view != nullptr ? &view->GetTransform() : nullptr;
}

void FPSController::Awake() {
  speed = walkSpeed;
  isMoving = false;
  firstPersonViewRotation = kZero;
  if (const engine::CharacterController* c = Controller()) {
    // Length of the slope probe, which starts at the object's position: a capsule 1.8 high with
    // radius 0.4 gives 0.9 + 0.4 = 1.3.
    rayDistance = c->Height() * 0.5f + c->Radius();
    // Slightly under the capsule's own limit, so a slope exactly at it already slides: a limit of
    // 45 gives 44.9.
    slideLimit = c->SlopeLimit() - 0.1f;
    defaultControllerHeight = c->Height();
  }
  if (const engine::Transform* view = View()) defaultCamPos = view->LocalPosition();
}

void FPSController::Start() {
  MeasureLowestSurface();
  if (!pn) pn = GetComponent<SoldierDamage>();
}

// Takes the lowest bottom edge among solid, static colliders. Triggers, colliders with a
// rigidbody, character controllers and the soldier's own parts are skipped, because they are not
// ground. If nothing qualifies the level stays at minus infinity, and InAir's test for being below
// the map can never be true.
void FPSController::MeasureLowestSurface() {
  lowestSurface = -engine::kInfinity;
  bool found = false;
  float lowest = 0;
  for (engine::GameObject* root : GetEngine().Roots()) {
    for (const engine::Collider* c : root->GetComponentsInChildren<engine::Collider>()) {
      if (c->IsTrigger() || c->AttachedRigidbody() != nullptr) continue;
      if (&c->Object() == &Object() || c->GetTransform().IsChildOf(GetTransform())) continue;
      if (dynamic_cast<const engine::CharacterController*>(c) != nullptr) continue;
      const float bottom = c->Bounds().min.y;
      if (!std::isfinite(bottom)) continue;
      lowest = found ? std::min(lowest, bottom) : bottom;
      found = true;
    }
  }
  if (found) lowestSurface = lowest;
}

void FPSController::AssignLadder(engine::GameObject& ladder) {
  currentLadder = &ladder;
  climbingDirection = ladder.GetTransform().Up();
}

void FPSController::RemoveLadder(const engine::GameObject& ladder) {
  // Only the ladder in use can be removed. Where two ladders overlap, entering the second and then
  // leaving the first keeps the second attached.
  if (currentLadder.Get() == &ladder) currentLadder = nullptr;
}

void FPSController::FixedUpdate() {
  // In the air the last slope result stays as it is; it is read only on the ground.
  if (!isGrounded) return;
  engine::Physics& physics = GetEngine().Get<engine::Physics>();
  if (physics.Raycast(GetTransform().Position(), Vec3(0, -1, 0), hit, rayDistance, engine::kDefaultRaycastLayers,
                      engine::QueryTriggers::Ignore)) {
    slopeAngle = movement::SlopeAngle(hit.normal);
    sliding = slopeAngle > slideLimit;
  } else {
    sliding = false;
  }
}

void FPSController::Update() {
  engine::CharacterController* controller = Controller();
  if (controller == nullptr) return;
  GameSettings& settings = Settings(GetEngine());
  const float dt = GetEngine().GetTime().deltaTime;

  const SoldierDamage* damage = pn.Get();
  if (damage != nullptr && damage->playerKilled) {
    if (isGrounded) {
      moveDirection = Lerp(moveDirection, kZero, dt * movement::kDeadGlideDecay);
    } else if (fellOutOfMap) {
      moveDirection = kZero;  // held below the map, as a living soldier is
    } else {
      moveDirection.y -= gravity * dt;
    }
  } else {
    const bool menuOpened = settings.input.menuOpened();
    if (menuOpened) {
      // Only the input is zeroed. Gravity and the move below still run, so an open menu does not
      // suspend a fall.
      inputSet = {0, 0};
    } else {
      inputSet = Stick(settings.input.moveDirection());
      const bool slow = movement::IsSlowWalk(inputSet, runSpeed, walkSpeed);
      movementState = slow ? kSlowWalking : kWalking;
      isSprintingSlowly = slow;
      speed = walkSpeed;
    }
    movement::SmoothInput(input, fallSlowDown, inputSet, limitDiagonalSpeed, dt);

    firstPersonViewRotation = Lerp(firstPersonViewRotation, kZero, dt * movement::kViewKickRecovery);
    if (engine::Transform* view = View()) view->SetLocalEulerAngles(firstPersonViewRotation);

    // The ladder is tested before the ground, so a soldier whose feet touch the floor can still
    // climb.
    if (engine::GameObject* ladder = currentLadder.Get()) {
      Climb(*ladder, menuOpened, dt);
    } else if (isGrounded) {
      OnGround(menuOpened, dt);
    } else {
      InAir(dt);
    }
  }

  controller->Move(moveDirection * dt);
  // Read after the move: this result picks the next frame's case and lets FixedUpdate probe the
  // slope.
  isGrounded = controller->IsGrounded();
  isMoving = glm::length(controller->Velocity()) > movement::kMovingSpeed;
}

void FPSController::Climb(engine::GameObject& ladder, bool menuOpened, float) {
  engine::Transform& self = GetTransform();
  // The start level is renewed on every climbing frame, so a fall from a ladder counts from the
  // last height on it: letting go at 6 above a floor at 0 is a fall of 6. As falling is already
  // true, InAir does not overwrite that level.
  falling = true;
  fallStartLevel = self.Position().y;
  if (!menuOpened) {
    const engine::Transform& ladderT = ladder.GetTransform();
    const engine::GameObject* camera = playerCamera.Get();
    const float lookY = (camera != nullptr ? camera->GetTransform() : self).Forward().y;
    moveDirection = movement::LadderVelocity(ladderT.Rotation(), climbingDirection, input, ladderSpeed,
                                             movement::ClimbsDown(lookY, climbDownThreshold));
    ladderAngle = engine::math::Angle(self.Position() - ladderT.Position(), self.Forward());
    // The angle lies between the line from the ladder to the soldier and the soldier's forward
    // axis. Below 90 the soldier faces away from the ladder and lets go, which also rules out the
    // ladder jump in the same frame.
    if (ladderAngle < 90) RemoveLadder(ladder);
    if (currentLadder && GetEngine().GetInput().GetKeyDown(engine::Key::Space)) {
      moveDirection = movement::LadderJumpVelocity(ladderT.Rotation(), moveDirection.x, jumpSpeed);
      RemoveLadder(ladder);
    }
  }
  movementState = kClimbing;
}

void FPSController::OnGround(bool menuOpened, float dt) {
  GameSettings& settings = Settings(GetEngine());
  const float height = GetTransform().Position().y;
  if (falling) {
    // Cleared before the test, so one landing is judged once. A fall that began at 25 and ends at
    // 12 is reported as 13 if it counts as harmful.
    falling = false;
    if (movement::LandingHurts(fallStartLevel, height, fallingDamageThreshold))
      FallingDamageAlert(fallStartLevel - height);
  }

  const std::optional<Vec3> downSlope =
      sliding && slideWhenOverSlopeLimit ? movement::DownSlope(hit.normal) : std::optional<Vec3>();
  if (downSlope) {
    slidingDirection = Vec3(hit.normal.x, -hit.normal.y, hit.normal.z);
    // The steeper the slope, the faster the speed nears slideSpeed, because slopeAngle scales the
    // blend factor.
    slidingSpeedTmp = Lerp(slidingSpeedTmp, slideSpeed, dt * slopeAngle * movement::kSlideAcceleration);
    moveDirection = *downSlope * slidingSpeedTmp;
  } else {
    moveDirection = movement::WalkVelocity(GetTransform().Rotation(), input, antiBumpFactor, speed);
    // What remains of a slide carries on into the walk. Direction and speed both fade, so their
    // product dies away faster than either alone.
    moveDirection += slidingDirection * slidingSpeedTmp;
    slidingDirection = Lerp(slidingDirection, kZero, dt * movement::kSlideMomentumDecay);
    slidingSpeedTmp = Lerp(slidingSpeedTmp, 0.0f, dt * movement::kSlideMomentumDecay);
  }

  // Taken only here, on the ground: a jump asked for in the air or on a ladder waits for landing.
  if (settings.input.ConsumeJump() && !menuOpened) {
    // A crouched soldier spends the request on standing up. The running camera routine is stopped
    // first, so that two of them never pull the view at once. A request consumed while a menu is
    // open is dropped, not kept for later.
    if (isCrouching) {
      isCrouching = false;
      StopRoutine(kMoveCameraCrouch);
      StartRoutine(MoveCameraCrouch(), std::string(kMoveCameraCrouch));
    } else {
      moveDirection.y = jumpSpeed;
    }
  }
  moveDirection.y -= gravity * dt;
}

void FPSController::InAir(float dt) {
  engine::Transform& self = GetTransform();
  const float height = self.Position().y;
  if (!falling) {
    falling = true;
    // Taken on the first airborne frame and not at the top of a jump, so the rise is not counted:
    // a jump that lands at the level it left is a fall of about 0.
    fallStartLevel = height;
  }
  movementState = kAirborne;
  // With the lowest surface at -4 and a margin of 20, the soldier is held once below -24. The flag
  // makes the damage a single event, while the zero velocity is set again on each frame.
  if (height < lowestSurface - outOfMapMargin) {
    if (!fellOutOfMap) {
      fellOutOfMap = true;
      FallingDamageAlert(fallStartLevel - height);
    }
    moveDirection = kZero;
    return;
  }
  // Without air control the horizontal velocity of the take-off is kept and only gravity changes
  // it.
  if (airControl) {
    const float factor = speed * input.inputModifyFactor;
    moveDirection =
        self.Rotation() * Vec3(input.inputX * factor, 0, input.inputY * factor) + Vec3(0, moveDirection.y, 0);
  }
  moveDirection.y -= gravity * dt;
}

// Resizes the capsule at once and eases the camera after it over several frames. A standing height
// of 1.8 becomes 1.2 when crouched, with the centre at 0.6; half the height as centre keeps the
// capsule's base in place. The loop needs its 0.01 tolerance because each step covers only a
// fraction of the remaining distance.
engine::Routine FPSController::MoveCameraCrouch() {
  if (engine::CharacterController* c = Controller()) {
    const float height = isCrouching ? defaultControllerHeight / 1.5f : defaultControllerHeight;
    c->SetHeight(height);
    c->SetCenter(Vec3(0, height * 0.5f, 0));
  }
  camHeight = isCrouching ? defaultCamPos.y / 1.5f : defaultCamPos.y;
  for (;;) {
    engine::Transform* view = View();
    if (view == nullptr || std::fabs(camHeight - view->LocalPosition().y) <= 0.01f) co_return;
    const float dt = GetEngine().GetTime().deltaTime;
    view->SetLocalPosition(Lerp(view->LocalPosition(), Vec3(defaultCamPos.x, camHeight, defaultCamPos.z), dt * 11));
    co_await engine::NextFrame();
  }
}

// The input damping and the view roll apply even when there is no damage component; only the
// damage itself needs one.
void FPSController::FallingDamageAlert(float fallDistance) {
  GetEngine().GetLog().Info("Ouch! Fell " + FloatText(fallDistance) + " units!");
  fallSlowDown = movement::kFallSlowDown;
  firstPersonViewRotation.z = movement::kFallViewRoll;
  if (SoldierDamage* damage = pn.Get()) damage->ApplyDamage(movement::FallDamageRecord(fallDistance));
}

void FPSController::Reflect(engine::Reflector& r) {
  r.Field("firstPersonView", firstPersonView);
  r.Field("playerCamera", playerCamera);
  r.Field("walkSpeed", walkSpeed);
  r.Field("runSpeed", runSpeed);
  r.Field("crouchSpeed", crouchSpeed);
  r.Field("jumpSpeed", jumpSpeed);
  r.Field("ladderSpeed", ladderSpeed);
  r.Field("gravity", gravity);
  r.Field("fallingDamageThreshold", fallingDamageThreshold);
  r.Field("slideWhenOverSlopeLimit", slideWhenOverSlopeLimit);
  r.Field("slideSpeed", slideSpeed);
  r.Field("airControl", airControl);
  r.Field("outOfMapMargin", outOfMapMargin);
}

}  // namespace game
