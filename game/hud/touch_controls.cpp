/*
 * Turns raw touches into movement, look and button input on the shared record. A new finger is
 * tested against every area, so one touch can hold several controls, such as fire and the look
 * drag. Poll first releases vanished fingers, then applies the touch events, and only then derives
 * the knob and look from the tracked positions. Buttons write to the record as the touch arrives,
 * while movement and look are written once at the end.
 */
#include "game/hud/touch_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/input.h"
#include "game/settings/player_input.h"

namespace game {
namespace {

// The far edges are excluded, so of two areas that share an edge only one takes a point on it.
bool Contains(const engine::Rect& r, engine::Vec2 p) {
  return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

// The button's square in top-left coordinates.
engine::Rect TopLeftSquare(const ActionButton& b, float sw, float sh) {
  // On a 1280 by 720 screen, an area of {20, 30, 100, 100} has its left edge at 1160 and its top
  // at 590.
  const engine::Rect& m = b.mainArea;
  return {sw - m.x - m.width, sh - m.y - m.height, m.width, m.height};
}

float Deflection(float pixels) {
  // The dead band is a threshold and is not subtracted: 18 pixels give 0, 19 give about 0.25, and
  // 75 or more give 1.
  if (std::abs(pixels) < TouchControls::kDeadBand) return 0;
  return std::clamp(pixels / TouchControls::kFullDeflection, -1.0f, 1.0f);
}

bool HasFinger(const std::vector<engine::Touch>& touches, int finger) {
  return std::any_of(touches.begin(), touches.end(), [&](const engine::Touch& t) { return t.fingerId == finger; });
}

}  // namespace

TouchControls::TouchControls(const TouchLayout& layout)
    : fireButton(layout.fire),
      reloadButton(layout.reload),
      aimButton(layout.aim),
      jumpButton(layout.jump),
      switchWeaponButton(layout.switchWeapon),
      knobHome_(layout.knobHome),
      buyPromptY_(layout.buyPromptY),
      knob_(layout.knobHome) {
  moveTouch.defaultArea = layout.moveArea;
}

int TouchControls::Poll(const std::vector<engine::Touch>& touches, const TouchRoom& room, PlayerInput& input) {
  // Comes before the touches so that a new finger can take over, in this same frame, a pad or look
  // whose finger vanished.
  ReleaseVanished(touches, input);
  int buyTaps = 0;
  const float sh = static_cast<float>(room.screenHeight);
  for (const engine::Touch& t : touches) {
    switch (t.phase) {
      case engine::TouchPhase::Began:
        if (MobileButtonsCheck({t.position.x, sh - t.position.y}, t.fingerId, room, input)) ++buyTaps;
        break;
      case engine::TouchPhase::Moved:
        if (moveTouch.isActive && moveTouch.touchID == t.fingerId) moveTouch.currentTouchPos = t.position;
        if (fpsLookTouch.isActive && fpsLookTouch.touchID == t.fingerId) fpsLookTouch.currentTouchPos = t.position;
        break;
      case engine::TouchPhase::Ended:
      case engine::TouchPhase::Canceled: MobileButtonStop(t.fingerId, input); break;
      case engine::TouchPhase::Stationary: break;
    }
  }
  MoveKnob();
  Look(room);
  // The pad and the look write the record while a finger (or the look's momentum) drives them,
  // and once more when that ends; idle, they leave it to other writers, such as a scripted bot.
  const bool moving = moveTouch.isActive;
  // The one extra write after the end publishes the zero direction; without it the last push would
  // be left standing on the record.
  if (moving || wroteMove_) input.SetMoveDirection(moveDirection_);
  wroteMove_ = moving;
  const bool looking = fpsLookTouch.isActive || lookDirection_ != engine::Vec2(0, 0);
  if (looking || wroteLook_) input.SetLookDirection(lookDirection_);
  wroteLook_ = looking;
  return buyTaps;
}

// A finger can vanish without an end (focus lost, a driver that drops it): whatever it held is
// let go rather than held for ever.
void TouchControls::ReleaseVanished(const std::vector<engine::Touch>& touches, PlayerInput& input) {
  // Here -1 means nothing held. A finger holding two controls is listed twice, but its first
  // release frees both and the second finds nothing to do.
  for (const int finger :
       {moveTouch.isActive ? moveTouch.touchID : -1, fpsLookTouch.isActive ? fpsLookTouch.touchID : -1,
        fireButton.isActive ? fireButton.touchID : -1, refillAmmoTapID})
    if (finger != -1 && !HasFinger(touches, finger)) MobileButtonStop(finger, input);
}

bool TouchControls::MobileButtonsCheck(engine::Vec2 touchPos, int touchID, const TouchRoom& room, PlayerInput& input) {
  const float sw = static_cast<float>(room.screenWidth);
  const float sh = static_cast<float>(room.screenHeight);
  const float halfWidth = static_cast<float>(room.screenWidth / 2);
  const float x = touchPos.x, y = touchPos.y;
  // The pad, the look and the prompt zones use this bottom-left point; the buttons are tested with
  // the top-left one.
  const engine::Vec2 p(x, sh - y);

  if (Contains(moveTouch.defaultArea, p) && !moveTouch.isActive) {
    moveTouch.isActive = true;
    // Remembers where in the knob's square the finger landed, so the knob starts with no
    // deflection instead of jumping under the finger.
    moveTouch.touchOffset = {x - moveTouch.defaultArea.x, sh - y - moveTouch.defaultArea.y};
    moveTouch.currentTouchPos = p;
    moveTouch.touchID = touchID;
  }
  // Starts anywhere in the right half, buttons included, and a second finger cannot take the look
  // from the first.
  if (x > halfWidth && !fpsLookTouch.isActive) {
    initialTouchPos = p;
    swipeTime = 0;
    fpsLookTouch.isActive = true;
    fpsLookTouch.touchID = touchID;
    fpsLookTouch.touchOffset = p;
    fpsLookTouch.currentTouchPos = p;
  }
  if (Contains(TopLeftSquare(fireButton, sw, sh), touchPos)) {
    fireButton.isActive = true;
    // The latest finger on the button owns it, so lifting an earlier one does not stop the firing.
    fireButton.touchID = touchID;
    input.SetFiring(true);
  }
  // These four are one-time requests: no finger is remembered and lifting it changes nothing.
  if (Contains(TopLeftSquare(reloadButton, sw, sh), touchPos)) input.RequestReload();
  if (Contains(TopLeftSquare(aimButton, sw, sh), touchPos)) input.RequestAim();
  if (Contains(TopLeftSquare(jumpButton, sw, sh), touchPos)) input.RequestJump();
  if (Contains(TopLeftSquare(switchWeaponButton, sw, sh), touchPos)) input.RequestWeaponSwitch();

  // On a screen 1280 wide this is x between 540 and 740, both ends excluded.
  const bool inCentreColumn = halfWidth - kPromptHalfWidth < x && x < halfWidth + kPromptHalfWidth;
  if (inCentreColumn && sh - y > kRefillAbove && !input.menuOpened()) {
    refillAmmoTapID = touchID;
    input.SetRefilling(true);
  }
  const bool onBuyPrompt = inCentreColumn && buyPromptY_ < sh - y && sh - y < buyPromptY_ + kBuyPromptHeight;
  return onBuyPrompt && !input.menuOpened() && (!room.hasSoldier || room.timeToPurchase >= 1);
}

void TouchControls::MobileButtonStop(int touchID, PlayerInput& input) {
  if (moveTouch.isActive && moveTouch.touchID == touchID) {
    moveTouch.isActive = false;
    moveTouch.touchOffset = {0, 0};
    moveTouch.touchID = -1;
  }
  // The look finger's last position stays, for the flick test of the next look step.
  if (fpsLookTouch.isActive && fpsLookTouch.touchID == touchID) {
    fpsLookTouch.isActive = false;
    fpsLookTouch.touchOffset = {0, 0};
    fpsLookTouch.touchID = -1;
  }
  if (fireButton.isActive && fireButton.touchID == touchID) {
    fireButton.isActive = false;
    input.SetFiring(false);
  }
  if (refillAmmoTapID == touchID) {
    refillAmmoTapID = -1;
    input.SetRefilling(false);
  }
}

void TouchControls::MoveKnob() {
  if (!moveTouch.isActive) {
    knob_ = knobHome_;
    moveDirection_ = {0, 0};
    return;
  }
  // Dragging 30 pixels right of the starting point moves the knob by 30, for a movement of 0.4.
  knob_ = moveTouch.currentTouchPos - moveTouch.touchOffset;
  const engine::Vec2 d = knob_ - engine::Vec2(moveTouch.defaultArea.x, moveTouch.defaultArea.y);
  moveDirection_ = {Deflection(d.x), Deflection(d.y)};
}

void TouchControls::Look(const TouchRoom& room) {
  if (fpsLookTouch.isActive) {
    const engine::Vec2 d = fpsLookTouch.currentTouchPos - fpsLookTouch.touchOffset;
    if (d != engine::Vec2(0, 0)) {
      lookDirection_ = {std::clamp(d.x / kLookDivisor, -kLookClamp, kLookClamp),
                        std::clamp(d.y / kLookDivisor, -kLookClamp, kLookClamp)};
      // Moving the offset up makes the next difference that frame's travel alone. A step of 11
      // pixels gives 2, and from about 30 pixels the clamp holds it at 5.5.
      fpsLookTouch.touchOffset = fpsLookTouch.currentTouchPos;
    } else {
      lookDirection_ = {0, 0};
    }
    swipeTime += room.frameSeconds;
    return;
  }
  // A start of (0, 0) means there is no drag left to judge; clearing it below makes the flick test
  // run once per drag.
  if (initialTouchPos != engine::Vec2(0, 0)) {  // a look drag has just ended
    const engine::Vec2 travel = fpsLookTouch.currentTouchPos - initialTouchPos;
    const float g = std::abs(travel.x);
    // A flick is quick and mainly sideways: 30 pixels across and 10 up in 0.1 s passes, 0.2 s does
    // not.
    if (g > kFlickPixels && swipeTime < kFlickSeconds && g > std::abs(travel.y)) {
      lookDirection_ = {std::clamp(lookDirection_.x, -1.0f, 1.0f), std::clamp(lookDirection_.y, -1.0f, 1.0f)};
      keepRotatingTime = kMomentumSeconds;
      // Uses the look of the last step before the lift, so a finger that had stopped moving
      // carries no turn on.
      previousTouchDirX = std::clamp(2 * lookDirection_.x, -10.0f, 10.0f);
      lookDirection_.y = 0;
    } else {
      keepRotatingTime = 0;
    }
    initialTouchPos = {0, 0};
  }
  if (keepRotatingTime <= 0) {
    lookDirection_ = {0, 0};
    return;
  }
  // The decay is measured against the frame rate; without a usable rate the momentum ends
  // rather than dividing by it.
  const float f = room.currentFPS / 100;
  // Written as a negated test so that a rate that is not a number is caught as well as zero or
  // less.
  if (!(f > 0) || !std::isfinite(f)) {
    keepRotatingTime = 0;
    lookDirection_.x = 0;
    return;
  }
  const float t = std::clamp(room.frameSeconds / f, 0.0f, 1.0f);
  // The target lies below 0 so that the time really reaches 0 instead of only nearing it. At 60
  // frames per second f is 0.6 and t about 0.028, so 1.05 falls to about 1.018; a stored turn of 2
  // then gives about 3.4.
  keepRotatingTime += (-0.1f - keepRotatingTime) * t;
  // Easing towards -0.1 crosses 0 on its last frame: that frame stops instead of turning back.
  lookDirection_.x = keepRotatingTime > 0 ? keepRotatingTime * previousTouchDirX / f : 0;
}

}  // namespace game
