// The touch controls on an 800 x 600 screen laid out as the HUD builds them: the movement knob,
// the look drag and its flick momentum, the action buttons and the two tap zones.
#include "game/hud/touch_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/input.h"
#include "game/settings/player_input.h"

namespace game {
namespace {

using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

constexpr int kScreenW = 800, kScreenH = 600;

// The layout the HUD stores for an 800-pixel-wide screen (button areas measured from the right).
TouchLayout Layout() {
  TouchLayout l;
  l.moveArea = {110, 110, 100, 100};
  l.knobHome = {110, 110};
  l.fire.mainArea = {110, 110, 100, 100};
  l.reload.mainArea = {235, 110, 64, 64};
  l.aim.mainArea = {203, 203, 64, 64};
  l.jump.mainArea = {110, 235, 64, 64};
  l.switchWeapon.mainArea = {21, 203, 64, 64};
  l.buyPromptY = 99;
  return l;
}

class TouchControlsTest : public ::testing::Test {
 protected:
  TouchControlsTest() : touch_(Layout()) {
    room_.screenWidth = kScreenW;
    room_.screenHeight = kScreenH;
    room_.frameSeconds = 1.0f / 60;
    room_.currentFPS = 60;
  }
  // One frame with these touches (screen points from the bottom-left); returns the buy taps.
  int Frame(std::vector<Touch> touches = {}) {
    // Fingers still down but not named this frame rest where they are.
    for (const auto& [id, at] : down_) {
      bool named = false;
      for (const Touch& t : touches) named = named || t.fingerId == id;
      if (!named) touches.push_back({id, at, {0, 0}, TouchPhase::Stationary});
    }
    for (const Touch& t : touches) {
      std::erase_if(down_, [&](const auto& d) { return d.first == t.fingerId; });
      if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) down_.emplace_back(t.fingerId, t.position);
    }
    return touch_.Poll(touches, room_, input_);
  }
  static Touch Began(int id, Vec2 at) { return {id, at, {0, 0}, TouchPhase::Began}; }
  static Touch Moved(int id, Vec2 at) { return {id, at, {0, 0}, TouchPhase::Moved}; }
  static Touch Ended(int id, Vec2 at = {0, 0}) { return {id, at, {0, 0}, TouchPhase::Ended}; }

  TouchControls touch_;
  TouchRoom room_;
  PlayerInput input_;
  std::vector<std::pair<int, Vec2>> down_;
};

TEST_F(TouchControlsTest, TheKnobFollowsTheFingerWithADeadBandAndFullDeflectionAt75Pixels) {
  Frame({Began(1, {150, 150})});  // inside the knob's square
  EXPECT_TRUE(touch_.moveTouch.isActive);
  EXPECT_EQ(touch_.moveTouch.touchOffset, Vec2(40, 40));
  Frame({Moved(1, {250, 160})});
  EXPECT_EQ(touch_.KnobPosition(), Vec2(210, 120));
  EXPECT_EQ(input_.moveDirection(), Vec2(1, 0));  // 100 px clamps to 1; 10 px is in the dead band

  struct Case {
    float pixels, expected;
  };
  for (const Case c : {Case{19, 19 / 75.0f}, Case{18.9f, 0}, Case{-19, -19 / 75.0f}, Case{75, 1}, Case{-200, -1}}) {
    Frame({Moved(1, {150 + c.pixels, 150 - c.pixels})});
    EXPECT_FLOAT_EQ(input_.moveDirection().x, c.expected) << c.pixels;
    EXPECT_FLOAT_EQ(input_.moveDirection().y, -c.expected) << c.pixels;
  }
  Frame({Ended(1)});
  EXPECT_FALSE(touch_.moveTouch.isActive);
  EXPECT_EQ(touch_.moveTouch.touchID, -1);
  EXPECT_EQ(touch_.KnobPosition(), Vec2(110, 110));
  EXPECT_EQ(input_.moveDirection(), Vec2(0, 0));
}

TEST_F(TouchControlsTest, IdleControlsLeaveTheRecordToOtherWriters) {
  input_.SetMoveDirection({0.5f, 1});  // a scripted bot's stick
  input_.SetLookDirection({2, 0});
  Frame();
  EXPECT_EQ(input_.moveDirection(), Vec2(0.5f, 1));
  EXPECT_EQ(input_.lookDirection(), Vec2(2, 0));
  Frame({Began(1, {150, 150}), Began(2, {600, 300})});  // fingers take both over
  EXPECT_EQ(input_.moveDirection(), Vec2(0, 0));
  EXPECT_EQ(input_.lookDirection(), Vec2(0, 0));
  Frame({Moved(1, {150, 250})});
  EXPECT_EQ(input_.moveDirection(), Vec2(0, 1));
  Frame({Ended(1), Ended(2)});
  EXPECT_EQ(input_.moveDirection(), Vec2(0, 0));  // the release is written once
  input_.SetMoveDirection({-1, 0});
  Frame();
  EXPECT_EQ(input_.moveDirection(), Vec2(-1, 0));
}

TEST_F(TouchControlsTest, OnlyTheKnobsSquareStartsMovement) {
  for (const Vec2 at : {Vec2(105, 105), Vec2(215, 150), Vec2(210, 150), Vec2(150, 210)}) {
    Frame({Began(2, at)});
    EXPECT_FALSE(touch_.moveTouch.isActive) << at.x << "," << at.y;
    Frame({Ended(2)});
  }
  Frame({Began(2, {110, 209.5f})});
  EXPECT_TRUE(touch_.moveTouch.isActive);
}

TEST_F(TouchControlsTest, TheLookDragDividesBy5Point5AndClamps) {
  Frame({Began(3, {600, 300})});
  EXPECT_TRUE(touch_.fpsLookTouch.isActive);
  Frame({Moved(3, {630, 300})});
  EXPECT_NEAR(input_.lookDirection().x, 30 / 5.5f, 1e-5f);
  EXPECT_EQ(input_.lookDirection().y, 0);
  Frame({Moved(3, {670, 250})});
  EXPECT_EQ(input_.lookDirection(), Vec2(5.5f, -5.5f));
  Frame();  // the finger rests: no look
  EXPECT_EQ(input_.lookDirection(), Vec2(0, 0));
  // The left half of the screen never looks.
  Frame({Ended(3)});
  for (int i = 0; i < 120; ++i) Frame();
  Frame({Began(4, {400, 300})});
  EXPECT_FALSE(touch_.fpsLookTouch.isActive);
}

TEST_F(TouchControlsTest, AFlickKeepsTurningTheSameWayAndStops) {
  Frame({Began(3, {600, 300})});
  Frame({Moved(3, {640, 302})});
  Frame({Ended(3)});
  EXPECT_FLOAT_EQ(touch_.keepRotatingTime, 1.05f - (1.05f + 0.1f) * (1.0f / 60) / 0.6f);
  EXPECT_EQ(input_.lookDirection().y, 0);
  int turning = 0;
  for (int i = 0; i < 200 && touch_.keepRotatingTime > 0; ++i) {
    EXPECT_GT(input_.lookDirection().x, 0) << "frame " << i;
    ++turning;
    Frame();
  }
  EXPECT_LE(touch_.keepRotatingTime, 0);
  EXPECT_EQ(input_.lookDirection(), Vec2(0, 0));  // the frame the momentum ends does not turn back
  EXPECT_GT(turning, 60);
  EXPECT_LT(turning, 100);

  // A slow drag, or a mostly vertical one, leaves no momentum.
  Frame({Began(5, {600, 300})});
  for (int i = 0; i < 15; ++i) Frame();  // 0.25 s
  Frame({Moved(5, {640, 300})});
  Frame({Ended(5)});
  EXPECT_EQ(touch_.keepRotatingTime, 0);
  Frame({Began(6, {600, 300})});
  Frame({Moved(6, {610, 330})});
  Frame({Ended(6)});
  EXPECT_EQ(touch_.keepRotatingTime, 0);
  EXPECT_EQ(input_.lookDirection(), Vec2(0, 0));
}

TEST_F(TouchControlsTest, MomentumWithoutAFrameRateEndsInsteadOfDividingByZero) {
  for (const float fps : {0.0f, -5.0f, NAN, INFINITY}) {
    room_.currentFPS = 60;
    Frame({Began(3, {600, 300})});
    Frame({Moved(3, {640, 300})});
    room_.currentFPS = fps;
    Frame({Ended(3)});
    EXPECT_EQ(input_.lookDirection(), Vec2(0, 0)) << fps;
    EXPECT_EQ(touch_.keepRotatingTime, 0) << fps;
  }
}

TEST_F(TouchControlsTest, TheFireButtonBelongsToTheLastFingerOnIt) {
  // The fire square is [590, 690] x [110, 210] from the bottom-left.
  Frame({Began(1, {640, 160})});
  EXPECT_TRUE(input_.mobileFiring());
  EXPECT_EQ(touch_.fpsLookTouch.touchID, 1);  // with no look finger it looks too
  Frame({Began(2, {600, 120})});
  EXPECT_EQ(touch_.fireButton.touchID, 2);
  Frame({Ended(1)});  // the earlier finger lifts: still firing
  EXPECT_TRUE(input_.mobileFiring());
  Frame({Ended(2)});
  EXPECT_FALSE(input_.mobileFiring());

  Frame({Began(1, {640, 160})});
  Frame({Began(2, {600, 120})});
  Frame({Ended(2)});  // the latest finger lifts: fire ends though the other rests on it
  EXPECT_FALSE(input_.mobileFiring());
  Frame({Ended(1)});
  EXPECT_FALSE(input_.mobileFiring());
}

TEST_F(TouchControlsTest, ButtonsRaiseTheirRequestsAndSwitchTapsAddUp) {
  Frame({Began(1, {501 + 32, 110 + 32})});  // reload [501, 565] x [110, 174]
  EXPECT_TRUE(input_.ConsumeReload());
  Frame({Ended(1), Began(2, {565, 235})});  // aim [533, 597] x [203, 267]
  EXPECT_TRUE(input_.ConsumeAim());
  Frame({Ended(2), Began(3, {626 + 32, 235 + 32})});  // jump [626, 690] x [235, 299]
  EXPECT_TRUE(input_.ConsumeJump());
  EXPECT_FALSE(input_.mobileFiring());
  Frame({Ended(3)});

  const int before = input_.switchWeaponIndex();
  Frame({Began(4, {747, 235}), Began(5, {730, 210})});  // switch [715, 779] x [203, 267], two taps
  EXPECT_EQ(input_.switchWeaponIndex(), before + 2);
  Frame({Ended(4), Ended(5), Began(6, {779, 267})});  // the far edges are outside
  EXPECT_EQ(input_.switchWeaponIndex(), before + 2);
}

TEST_F(TouchControlsTest, TheRefillAndBuyZonesGiveWayToAWindow) {
  Frame({Began(1, {400, 300})});  // the centre column above 140 px
  EXPECT_TRUE(input_.refillingAmmo());
  Frame({Ended(1)});
  EXPECT_FALSE(input_.refillingAmmo());
  EXPECT_EQ(touch_.refillAmmoTapID, -1);
  Frame({Began(1, {400, 130})});  // too low for the refill zone, on the buy prompt
  EXPECT_FALSE(input_.refillingAmmo());
  Frame({Ended(1)});

  struct Case {
    bool menuOpened, hasSoldier;
    int timeToPurchase;
    int buyTaps;
  };
  for (const Case c :
       {Case{false, false, 0, 1}, Case{false, true, 5, 1}, Case{false, true, 0, 0}, Case{true, false, 0, 0}}) {
    input_.SetMenuOpened(c.menuOpened);
    room_.hasSoldier = c.hasSoldier;
    room_.timeToPurchase = c.timeToPurchase;
    EXPECT_EQ(Frame({Began(2, {350, 120})}), c.buyTaps) << c.menuOpened << c.hasSoldier << c.timeToPurchase;
    Frame({Ended(2)});
    EXPECT_EQ(Frame({Began(3, {350, 300})}), 0);
    EXPECT_EQ(input_.refillingAmmo(), !c.menuOpened);
    Frame({Ended(3)});
  }
  // The prompt's edges: 100 px either side of the centre and 99 < y < 144.
  input_.SetMenuOpened(false);
  room_.hasSoldier = false;
  for (const Vec2 at : {Vec2(300, 120), Vec2(500, 120), Vec2(400, 99), Vec2(400, 144)}) {
    EXPECT_EQ(Frame({Began(7, at)}), 0) << at.x << "," << at.y;
    Frame({Ended(7)});
  }
}

TEST_F(TouchControlsTest, AFingerThatVanishesWithoutLiftingLetsGoOfWhatItHeld) {
  std::vector<Touch> touches = {Began(1, {150, 150}), Began(2, {640, 160}), Began(3, {400, 300})};
  touch_.Poll(touches, room_, input_);
  EXPECT_TRUE(touch_.moveTouch.isActive);
  EXPECT_TRUE(input_.mobileFiring());
  EXPECT_TRUE(input_.refillingAmmo());
  // Finger 2 is still down; 1 and 3 disappear with no end.
  touch_.Poll({{2, {640, 160}, {0, 0}, TouchPhase::Stationary}}, room_, input_);
  EXPECT_FALSE(touch_.moveTouch.isActive);
  EXPECT_FALSE(input_.refillingAmmo());
  EXPECT_TRUE(input_.mobileFiring());
  EXPECT_TRUE(touch_.fpsLookTouch.isActive);
  touch_.Poll({}, room_, input_);
  EXPECT_FALSE(input_.mobileFiring());
  EXPECT_FALSE(touch_.fpsLookTouch.isActive);
}

}  // namespace
}  // namespace game
