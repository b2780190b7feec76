#pragma once
// Moves the local soldier over the engine's character controller: walking (and slow walking),
// the crouch camera, jumping, falling under gravity, sliding down slopes steeper than the
// capsule's limit, climbing ladders, and falling damage handed to the soldier's damage request.
// Input comes only from the game settings' shared input record, apart from Space on a ladder.
//
// movementState: 0 walking, 1 slow walking, 2 crouching, 3 airborne, 4 climbing (streamed to
// the other peers and read by the soldier's animation).
//
// A soldier that falls below the map's lowest surface by `outOfMapMargin` takes the falling
// damage of the height it fell and is held there, rather than falling for ever.
#include <string_view>

#include "engine/core/component.h"
#include "engine/math/types.h"
#include "engine/physics/physics.h"
#include "game/player/movement_rules.h"

namespace engine {
class CharacterController;
class Transform;
}  // namespace engine

namespace game {

class SoldierDamage;

class FPSController : public engine::Behaviour<FPSController> {
 public:
  static constexpr std::string_view kTypeName = "FPSController";
  std::string_view TypeName() const override { return kTypeName; }

  enum MovementState : int { kWalking = 0, kSlowWalking = 1, kCrouching = 2, kAirborne = 3, kClimbing = 4 };

  // --- set by the soldier's template ---
  engine::ObjectRef firstPersonView;  // the rig whose local position and angles this drives
  engine::ObjectRef playerCamera;  // the view camera: its forward axis picks the climbing sense
  float walkSpeed = 9;
  float runSpeed = 11;  // the slow-walk test and footstep timing only
  float crouchSpeed = 5;  // footstep timing only
  float jumpSpeed = 8;
  float ladderSpeed = 6.5f;
  float gravity = 20;
  float fallingDamageThreshold = 10;
  bool slideWhenOverSlopeLimit = true;
  float slideSpeed = 12;
  bool airControl = false;
  float outOfMapMargin = 20;

  // --- state others read or write ---
  int movementState = kWalking;
  bool isMoving = false;
  bool isGrounded = false;
  bool isCrouching = false;  // no input enters the crouch; a jump request stands up from it
  bool isSprintingSlowly = false;
  float speed = 0;
  engine::Ref<SoldierDamage> pn;
  float fallSlowDown = 1;  // damping of the input, recovering towards 1 (hits set 0.5)
  engine::Vec3 firstPersonViewRotation{0, 0, 0};  // view kick in degrees, decaying to zero
  float antiBumpFactor = 0.75f;
  engine::Vec3 moveDirection{0, 0, 0};  // velocity, world units per second

  // --- internal state, public for the soldier's other parts and for tests ---
  engine::RaycastHit hit;
  float fallStartLevel = 0;
  bool falling = false;
  float slideLimit = 0;
  float rayDistance = 0;
  bool sliding = false;
  bool limitDiagonalSpeed = true;
  movement::SmoothedInput input;  // inputX, inputY, inputModifyFactor
  engine::Vec2 inputSet{0, 0};  // raw strafe and forward input of this frame
  engine::Vec3 defaultCamPos{0, 0, 0};
  float defaultControllerHeight = 0;
  float camHeight = 0;
  engine::ObjectRef currentLadder;
  engine::Vec3 climbingDirection{0, 0, 0};
  float climbDownThreshold = -0.4f;
  float ladderAngle = 0;
  engine::Vec3 slidingDirection{0, 0, 0};
  float slidingSpeedTmp = 0;
  float slopeAngle = 0;
  // The lowest point of the map's solid geometry, found at start; none for an empty world.
  float lowestSurface = -engine::kInfinity;
  bool fellOutOfMap = false;  // the fall below the map was reported; the soldier is held

  // --- interface ---
  void AssignLadder(engine::GameObject& ladder);
  void RemoveLadder(const engine::GameObject& ladder);
  engine::Routine MoveCameraCrouch();
  bool CanGetUp() const { return true; }
  void FallingDamageAlert(float fallDistance);

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::CharacterController* Controller() const;
  engine::Transform* View() const;
  // The frame's steps: on a ladder, on the ground and in the air; each sets moveDirection.
  void Climb(engine::GameObject& ladder, bool menuOpened, float dt);
  void OnGround(bool menuOpened, float dt);
  void InAir(float dt);
  void MeasureLowestSurface();
};

}  // namespace game
