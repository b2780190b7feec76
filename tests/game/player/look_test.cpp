// The look components on a soldier from the template and on an overview camera: pitch limits
// under recoil, the yaw wrap, the sensitivity in effect, the death camera and the weapon sway.
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "game/combat/player_weapons.h"
#include "game/player/fps_mouse_look.h"
#include "game/player/fps_weapon_sway.h"
#include "game/settings/game_settings.h"
#include "tests/game/player/soldier_fixture.h"

namespace game {
namespace {

using engine::Vec3;

bool Finite(const engine::Quat& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// Degrees above the horizon of an object's forward axis.
float Elevation(const engine::GameObject& o) {
  // Rounding can push the forward axis a little past length one, and asin of more than 1 is NaN,
  // hence the clamp.
  return std::asin(engine::math::Clamp(o.GetTransform().Forward().y, -1.0f, 1.0f)) * engine::math::kRad2Deg;
}

class LookTest : public SoldierTest {
 protected:
  LookTest() {
    Floor();
    soldier = Spawn({0, 0.5f, 0});
    Frames(2);
  }
  // Holds the look input for the given frames, then zeroes it so that later frames do not go on
  // turning. At the default sensitivity of 1.5 a delta of 10 / 1.5 turns 10 degrees per frame.
  void Look(engine::Vec2 delta, int frames = 1) {
    Settings().input.SetLookDirection(delta);
    Frames(frames);
    Settings().input.SetLookDirection({0, 0});
  }
  SoldierParts soldier;
};

TEST_F(LookTest, PitchStopsAtItsLimitsAlsoUnderRecoil) {
  Look({0, 100});
  EXPECT_FLOAT_EQ(soldier.pitch->rotationY, 60);
  for (int shot = 0; shot < 20; ++shot) {
    soldier.pitch->Recoil();
    Frames(1);
    // Checked on the camera after each kick, because the view could pass the limit for a moment
    // and be back once the ramp has ended.
    EXPECT_LE(Elevation(*soldier.camera), 60.001f);
  }
  Frames(10);
  EXPECT_FLOAT_EQ(soldier.pitch->rotationY, 60);
  EXPECT_NEAR(Elevation(*soldier.camera), 60, 1e-3f);
  Look({0, -200});
  EXPECT_FLOAT_EQ(soldier.pitch->rotationY, -60);
  EXPECT_NEAR(Elevation(*soldier.camera), -60, 1e-3f);
}

TEST_F(LookTest, ARecoilKickLiftsTheViewAboutAThirdOfADegreeWithOneRoutine) {
  soldier.pitch->Recoil();
  Frames(1);
  soldier.pitch->Recoil();  // restarts the ramp, no second routine
  EXPECT_TRUE(soldier.pitch->IsRoutineRunning("SmoothRecoil"));
  Frames(10);
  EXPECT_FALSE(soldier.pitch->doingRecoil);
  // One full ramp lifts about 0.29 degrees, and the part the interrupted ramp had already added is
  // kept, which brings the sum above 0.3.
  EXPECT_GT(soldier.pitch->rotationY, 0.3f);
  EXPECT_LT(soldier.pitch->rotationY, 0.6f);
}

TEST_F(LookTest, YawWrapsAndKeepsTurning) {
  float last = soldier.root->GetTransform().EulerAngles().y;
  for (int i = 0; i < 150; ++i) {
    Look({10 / 1.5f, 0});
    ASSERT_GE(soldier.yaw->rotationX, -360);
    ASSERT_LE(soldier.yaw->rotationX, 360);
    const float now = soldier.root->GetTransform().EulerAngles().y;
    // DeltaAngle goes the short way round, so the Euler angle's step from 350 to 0 still counts as
    // 10 degrees.
    ASSERT_NEAR(engine::math::DeltaAngle(last, now), 10, 1e-2f) << i;
    last = now;
  }
  // 150 turns of 10 degrees make 1500; four wraps of 360 leave 60.
  EXPECT_NEAR(soldier.yaw->rotationX, 1500 - 4 * 360, 1e-2f);
}

TEST_F(LookTest, TheSensitivityIsTheStoredOneInsideTheSliderAndScaledByTheZoom) {
  // One unit of input turns by the sensitivity times fov / 60: 3 * 15 / 60 = 0.75. The stored 100
  // and -5 are first brought to the ends of the range, 7 and 0.1.
  struct Case {
    float stored, fov, turned;
  } cases[] = {{1.5f, 60, 1.5f}, {1.5f, 30, 0.75f}, {100, 60, 7}, {-5, 60, 0.1f}, {3, 15, 0.75f}};
  for (const Case& c : cases) {
    Settings().mouseSensitivity = c.stored;
    Settings().currentFOV = c.fov;
    const float before = soldier.yaw->rotationX;
    Look({1, 0});
    EXPECT_NEAR(soldier.yaw->rotationX - before, c.turned, 1e-4f) << c.stored << " at " << c.fov;
  }
}

TEST_F(LookTest, AWindowHoldingTheInputStopsTheLookButNotTheRecoilAccumulating) {
  Settings().input.SetMenuOpened(true);
  const engine::Quat root = soldier.root->GetTransform().Rotation();
  Look({30, 30}, 5);
  soldier.pitch->Recoil();
  Frames(10);
  EXPECT_EQ(soldier.root->GetTransform().Rotation(), root);
  EXPECT_NEAR(Elevation(*soldier.camera), 0, 1e-4f);
  // The pitch has taken the kick while the camera stayed level; the first frame after the window
  // closes writes it to the camera.
  EXPECT_GT(soldier.pitch->rotationY, 0.2f);
  Settings().input.SetMenuOpened(false);
  Frames(1);
  EXPECT_NEAR(Elevation(*soldier.camera), soldier.pitch->rotationY, 1e-3f);
}

TEST_F(LookTest, TheWeaponSwayFollowsTheTurnAcrossTheWrapAndSkipsAFrameWithoutTime) {
  Look({359.5f / 1.5f, 0});
  Frames(1);
  ASSERT_NEAR(soldier.yaw->rotationX, 359.5f, 1e-3f);
  // One more degree from 359.5 wraps the yaw to 0.5 in a step of 0.0173 s. Taken the short way
  // this is 1 / 0.0173 = 57.8 degrees per second, where the raw difference of -359 would give a
  // huge rate the other way.
  Settings().input.SetLookDirection({1 / 1.5f, 0});
  engine.Step(0.0173);
  Settings().input.SetLookDirection({0, 0});
  EXPECT_NEAR(soldier.yaw->rotationX, 0.5f, 1e-3f);
  EXPECT_NEAR(soldier.sway->difY, 57.8f, 0.1f);
  const engine::Quat swayed = soldier.swayPivot->GetTransform().LocalRotation();
  EXPECT_TRUE(Finite(swayed));
  EXPECT_LT(engine::math::Angle(swayed, engine::Quat(1, 0, 0, 0)), 2);
  // A rate over zero seconds would divide by zero, so this step must leave both the sway and the
  // last measured rate as they were.
  engine.Step(0);
  EXPECT_TRUE(Finite(soldier.swayPivot->GetTransform().LocalRotation()));
  EXPECT_EQ(soldier.swayPivot->GetTransform().LocalRotation(), swayed);
  EXPECT_NEAR(soldier.sway->difY, 57.8f, 0.1f);
}

TEST_F(LookTest, TheWeaponCameraZoomsWithTheViewCamera) {
  engine::Camera* view = soldier.camera->GetComponent<engine::Camera>();
  engine::Transform* weaponCamera = soldier.camera->GetTransform().Find("WeaponCamera");
  ASSERT_NE(view, nullptr);
  ASSERT_NE(weaponCamera, nullptr);
  engine::Camera* weapons = weaponCamera->Object().GetComponent<engine::Camera>();
  ASSERT_NE(weapons, nullptr);
  // The inventory's zoom would move the view camera too.
  if (auto* inventory = soldier.root->GetComponentInChildren<PlayerWeapons>()) inventory->SetEnabled(false);
  view->fieldOfView = 25;
  Frames(1);
  EXPECT_FLOAT_EQ(weapons->fieldOfView, 25);
  view->fieldOfView = 60;
  Frames(1);
  EXPECT_FLOAT_EQ(weapons->fieldOfView, 60);
}

// Runs the look component in its orbit mode on a camera of its own. The killer faces +x, so a
// camera behind it has a yaw of 90, and the start is about 64 units from there.
class DeathCameraTest : public SoldierTest {
 protected:
  DeathCameraTest() {
    camera = engine.CreateObject("WelcomeCamera");
    camera->GetTransform().SetPosition({0, 20, -60});
    orbit = camera->AddComponent<FPSMouseLook>();
    orbit->axes = FPSMouseLook::MouseOrbit;
    killer = engine.CreateObject("Killer");
    killer->GetTransform().SetPositionAndRotation({4, 1, 2}, engine::math::Euler(0, 90, 0));
    Frames(1);
  }
  float ToKiller() const { return glm::length(camera->GetTransform().Position() - killer->GetTransform().Position()); }
  engine::GameObject* camera = nullptr;
  engine::GameObject* killer = nullptr;
  FPSMouseLook* orbit = nullptr;
};

TEST_F(DeathCameraTest, ApproachesAtUpTo79PerSecondThenOrbitsFiveUnitsAwayLookingDown25) {
  orbit->AssignTarget(killer);
  Vec3 last = camera->GetTransform().Position();
  float fastest = 0;
  int frames = 0;
  // The limit of 300 frames ends the loop if the camera does not arrive, and the assertion after
  // it then fails.
  while (!orbit->reachedTarget && frames < 300) {
    Frames(1);
    ++frames;
    fastest = std::max(fastest, glm::length(camera->GetTransform().Position() - last));
    last = camera->GetTransform().Position();
  }
  ASSERT_TRUE(orbit->reachedTarget);
  EXPECT_NEAR(fastest, 79 * kFrame, 1e-3f);
  // A frame at full speed covers 79 / 60 = 1.32 units, so 40 frames cover at most 53.
  EXPECT_GT(frames, 40);  // about 64 units at 79 per second
  Frames(1);
  EXPECT_NEAR(ToKiller(), 5, 1e-3f);
  EXPECT_NEAR(Elevation(*camera), -25, 1e-2f);
  EXPECT_NEAR(camera->GetTransform().EulerAngles().y, 90, 1e-2f);
  // 20 * 1.5 adds 30 degrees to the yaw of 90, and the distance to the killer has to stay the
  // same.
  Settings().input.SetLookDirection({20, 0});
  Frames(1);
  Settings().input.SetLookDirection({0, 0});
  EXPECT_NEAR(ToKiller(), 5, 1e-3f);
  EXPECT_NEAR(camera->GetTransform().EulerAngles().y, 120, 1e-2f);
}

TEST_F(DeathCameraTest, ANewTargetRestartsTheApproachAndALostOneLeavesTheCameraIdle) {
  orbit->AssignTarget(killer);
  Frames(10);
  engine::GameObject* other = engine.CreateObject("Other");
  other->GetTransform().SetPosition({-20, 1, 10});
  const Vec3 from = camera->GetTransform().Position();
  orbit->AssignTarget(other);  // the approach takes its first step at once, from where the camera is
  EXPECT_NEAR(glm::length(camera->GetTransform().Position() - from), 79 * kFrame, 1e-3f);
  Frames(1);
  EXPECT_FALSE(orbit->reachedTarget);
  // Losing the target in mid-approach counts as arrival on the next frame, and with nothing to
  // orbit the look input no longer moves the camera.
  engine.DestroyImmediate(other);
  Frames(1);
  EXPECT_TRUE(orbit->reachedTarget);
  const Vec3 idle = camera->GetTransform().Position();
  Settings().input.SetLookDirection({20, 20});
  Frames(5);
  EXPECT_EQ(camera->GetTransform().Position(), idle);
  orbit->AssignTarget(nullptr);
  EXPECT_TRUE(orbit->reachedTarget);
  EXPECT_FLOAT_EQ(orbit->rotationY, 0);
}

}  // namespace
}  // namespace game
