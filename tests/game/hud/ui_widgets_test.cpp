// The standalone touch widgets on real pointer events of an 800 x 600 overlay canvas.
#include "game/hud/ui_widgets.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/engine.h"
#include "hud_engine.h"

namespace game {
namespace {

using engine::Vec2;

class UiWidgetsTest : public testing::HudEngineTest {
 protected:
  // The canvas and its raycaster are in place before a test adds widgets; Element uses the canvas
  // as the parent when none is given.
  UiWidgetsTest() : HudEngineTest(800, 600) {
    canvas_ = engine_.CreateObject("Canvas");
    canvas_->AddComponent<engine::Canvas>();
    canvas_->AddComponent<engine::GraphicRaycaster>();
  }
  // An image centred on the screen point `at`, anchored at `anchor` of its parent.
  engine::GameObject& Element(const char* name, Vec2 size, Vec2 at, engine::GameObject* parent = nullptr,
                              Vec2 anchor = {0, 0}, bool catchesPointer = true) {
    engine::GameObject* o = engine_.CreateObject(name);
    o->GetTransform().SetParent(&(parent != nullptr ? *parent : *canvas_).GetTransform(), true);
    o->AddComponent<engine::Image>()->raycastTarget = catchesPointer;
    engine::RectTransform& rt = engine::EnsureRectTransform(*o);
    rt.anchorMin = rt.anchorMax = anchor;
    // With the pivot in the middle, the position set below is the element's centre: size {100,
    // 100} at {200, 200} covers 150 to 250 on both axes.
    rt.pivot = {0.5f, 0.5f};
    rt.sizeDelta = size;
    o->GetTransform().SetPosition({at.x, at.y, 0});
    return *o;
  }
  void Frame() { engine_.Step(1.0 / 60); }

  engine::GameObject* canvas_ = nullptr;
};

TEST_F(UiWidgetsTest, TheJoystickFollowsTheDragWithinOnePadWidth) {
  engine::GameObject& pad = Element("Pad", {100, 100}, {200, 200});
  // The knob lies on top of the pad and must not catch the pointer, or the touch would land on it
  // instead of on the joystick.
  engine::GameObject& knob = Element("Knob", {40, 40}, {200, 200}, &pad, {0.5f, 0.5f}, false);
  UIJoystick* stick = pad.AddComponent<UIJoystick>();
  stick->backgroundSprite = &engine::EnsureRectTransform(pad);
  stick->handleSprite = &engine::EnsureRectTransform(knob);
  Frame();
  EXPECT_EQ(stick->joystickPosition, Vec2(200, 200));

  engine::Input& input = engine_.GetInput();
  input.BeginTouch(1, {210, 200});
  Frame();
  input.MoveTouch(1, {250, 230});
  Frame();
  EXPECT_TRUE(stick->isPressing);
  // Deflection is the offset from the pad's centre divided by its width: (250 - 200) / 100 = 0.5
  // and (230 - 200) / 100 = 0.3. Measured from the touch's start at x = 210 it would be 0.4.
  EXPECT_NEAR(stick->inputHorizontal(), 0.5f, 1e-5f);
  EXPECT_NEAR(stick->inputVertical(), 0.3f, 1e-5f);
  input.MoveTouch(1, {400, 200});  // twice the pad's width away
  Frame();
  // An offset of 200 over a width of 100 would be 2, so the vector is cut to length 1 and the knob
  // stops 100 units, one pad width, from the centre.
  EXPECT_NEAR(std::hypot(stick->inputVector.x, stick->inputVector.y), 1, 1e-5f);
  EXPECT_NEAR(stick->handleSprite->AnchoredPosition().x, 100, 1e-3f);
  input.EndTouch(1);
  Frame();
  EXPECT_FALSE(stick->isPressing);
  EXPECT_EQ(stick->inputVector, Vec2(0, 0));
  EXPECT_EQ(stick->handleSprite->AnchoredPosition(), Vec2(0, 0));

  // A pad without width reports no deflection rather than dividing by it.
  engine::EnsureRectTransform(pad).sizeDelta = {0, 100};
  // The event goes straight to OnDrag, without a touch that would have to hit a pad of zero width.
  // Its offset from the centre is 60, so a plain division would be 60 / 0.
  engine::PointerEventData e;
  e.position = {260, 200};
  stick->OnDrag(e);
  EXPECT_EQ(stick->inputVector, Vec2(0, 0));
}

TEST_F(UiWidgetsTest, TheButtonIsPressedWhileAPointerHoldsIt) {
  engine::GameObject& o = Element("Button", {80, 80}, {600, 100});
  UIButton* button = o.AddComponent<UIButton>();
  engine_.GetInput().BeginTouch(3, {610, 90});
  Frame();
  EXPECT_TRUE(button->isPressing);
  engine_.GetInput().EndTouch(3);
  Frame();
  EXPECT_FALSE(button->isPressing);
}

TEST_F(UiWidgetsTest, TheDragFollowsItsFingerByIdAndStopsWhenItIsGone) {
  // The area spans x from 400 to 800, so finger 0 at x = 100 starts outside it and finger 7 at x =
  // 500 inside.
  engine::GameObject& o = Element("Area", {400, 600}, {600, 300});
  UIDrag* drag = o.AddComponent<UIDrag>();
  engine::Input& input = engine_.GetInput();
  input.BeginTouch(0, {100, 100});  // another finger first, so finger 7 is not at index 7 or 0
  input.BeginTouch(7, {500, 300});
  Frame();
  EXPECT_TRUE(drag->isPressing);
  EXPECT_EQ(drag->PointerId, 7);
  input.MoveTouch(7, {520, 290});
  input.MoveTouch(0, {300, 300});
  Frame();
  // Finger 7 went from (500, 300) to (520, 290). Finger 0 moved by (200, 200) in the same frame,
  // which would show here if the wrong finger were read.
  EXPECT_EQ(drag->TouchDist, Vec2(20, -10));
  // A frame without movement must bring the distance back to zero: it is the movement of one
  // frame, not a sum.
  Frame();
  EXPECT_EQ(drag->TouchDist, Vec2(0, 0));
  input.CancelTouch(7);
  // Finger 0 is still down and moves by (-200, -200); the drag must not take it over once its own
  // finger is cancelled.
  input.MoveTouch(0, {100, 100});
  Frame();
  EXPECT_EQ(drag->TouchDist, Vec2(0, 0));
}

}  // namespace
}  // namespace game
