#pragma once
// The HUD's touch controls: the movement pad, the look drag with its flick momentum, the five
// action buttons and the refill and buy tap zones. Polled once a frame from the raw touches (not
// from pointer events), hit-tested against the areas the HUD was built with, and published on
// the shared input record (game/settings/player_input.h).
//
// Screen points have their origin at the bottom-left corner (the engine's touches); top-left
// points at the top-left corner, y down. Every control runs whatever the match state; only the
// refill and buy zones give way to a window that holds the input.
#include <vector>

#include "engine/math/types.h"

namespace engine {
struct Touch;
}

namespace game {

class PlayerInput;

// A control dragged by one finger (the movement knob, the look drag).
struct TouchMovements {
  engine::Rect defaultArea;  // screen pixels from the bottom-left
  engine::Vec2 touchOffset{0, 0};
  engine::Vec2 currentTouchPos{0, 0};
  int touchID = 0;  // -1 after a release, 0 before the first use
  bool isActive = false;
};

// A tap button. `mainArea` is the drawn square as x = its right edge's distance from the
// screen's right edge, y = its bottom edge's distance from the bottom, width, height.
struct ActionButton {
  engine::Rect mainArea;
  bool isActive = false;
  int touchID = 0;
};

// Where the controls are, as the HUD was built.
struct TouchLayout {
  engine::Rect moveArea;  // the knob's square (screen pixels from the bottom-left)
  engine::Vec2 knobHome{0, 0};  // where the knob rests
  ActionButton fire, reload, aim, jump, switchWeapon;
  float buyPromptY = 0;  // the buy prompt shadow's height from the bottom
};

// What the touch controls need of the room each frame.
struct TouchRoom {
  int screenWidth = 0;
  int screenHeight = 0;
  float frameSeconds = 0;
  float currentFPS = 0;  // the measured frame rate (the momentum's decay depends on it)
  bool menuOpened = false;
  bool hasSoldier = false;
  int timeToPurchase = 0;
};

class TouchControls {
 public:
  static constexpr float kDeadBand = 19;  // knob pixels with no movement
  static constexpr float kFullDeflection = 75;  // knob pixels for full movement
  static constexpr float kLookDivisor = 5.5f;
  static constexpr float kLookClamp = 5.5f;
  static constexpr float kFlickSeconds = 0.195f;
  static constexpr float kFlickPixels = 4;
  static constexpr float kMomentumSeconds = 1.05f;
  static constexpr float kPromptHalfWidth = 100;
  static constexpr float kRefillAbove = 140;
  static constexpr float kBuyPromptHeight = 45;

  explicit TouchControls(const TouchLayout& layout = {});

  // One frame: releases controls whose finger vanished without lifting, handles every touch,
  // moves the knob, and works out the look. Returns how many taps landed on the buy prompt
  // (each toggles the buy window).
  int Poll(const std::vector<engine::Touch>& touches, const TouchRoom& room, PlayerInput& input);

  // One new touch at top-left point `touchPos`; returns whether it tapped the buy prompt.
  bool MobileButtonsCheck(engine::Vec2 touchPos, int touchID, const TouchRoom& room, PlayerInput& input);
  // Releases whatever the lifted finger held.
  void MobileButtonStop(int touchID, PlayerInput& input);

  // Where the knob is drawn (its pivot, screen pixels from the bottom-left).
  engine::Vec2 KnobPosition() const { return knob_; }
  engine::Vec2 MoveDirection() const { return moveDirection_; }
  engine::Vec2 LookDirection() const { return lookDirection_; }

  TouchMovements moveTouch;
  TouchMovements fpsLookTouch;
  ActionButton fireButton, reloadButton, aimButton, jumpButton, switchWeaponButton;
  int refillAmmoTapID = -1;
  engine::Vec2 initialTouchPos{0, 0};
  float swipeTime = 0;
  float keepRotatingTime = 0;
  float previousTouchDirX = 0;

 private:
  void ReleaseVanished(const std::vector<engine::Touch>& touches, PlayerInput& input);
  void MoveKnob();
  void Look(const TouchRoom& room);

  engine::Vec2 knobHome_;
  float buyPromptY_;
  engine::Vec2 knob_;
  engine::Vec2 moveDirection_{0, 0};
  engine::Vec2 lookDirection_{0, 0};
  bool wroteMove_ = false;
  bool wroteLook_ = false;
};

}  // namespace game
