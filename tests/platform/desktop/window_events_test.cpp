// Window events as the engine's input: positions in render pixels from the bottom-left, touches
// kept apart from the mouse, and the window's own keys.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/input.h"
#include "platform/sdl/sdl_events.h"

namespace {

using platform::SdlEvents;
using platform::WindowAction;
using platform::WindowGeometry;

// Sizes the window in points and its drawable in pixels, then fits the render area into the
// drawable. At two pixels per point a 1280x720 window has a 2560x1440 drawable, which holds
// 640x360 at a scale of 4.
WindowGeometry Geometry(int renderW, int renderH, int windowW, int windowH, int pixelsPerPoint = 1) {
  WindowGeometry g;
  g.width = windowW;
  g.height = windowH;
  g.drawableWidth = windowW * pixelsPerPoint;
  g.drawableHeight = windowH * pixelsPerPoint;
  g.area = platform::FitRenderArea(renderW, renderH, g.drawableWidth, g.drawableHeight);
  return g;
}

// SDL gives finger positions as fractions of the window, not as points. A finger is known by its
// device and finger id together.
SDL_Event Finger(Uint32 type, SDL_TouchID device, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// SDL_Event is a union, so only the member that belongs to the type may be filled. Passing
// SDL_TOUCH_MOUSEID as `which` marks a mouse event that SDL made from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
  }
  return e;
}

// A non-zero `repeat` marks the key-down events that the keyboard sends again while a key is held.
SDL_Event Key(Uint32 type, SDL_Scancode code, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

void ExpectAt(engine::Vec2 got, engine::Vec2 want) {
  EXPECT_NEAR(got.x, want.x, 0.01f);
  EXPECT_NEAR(got.y, want.y, 0.01f);
}

// In the first case 320,180 points halve to 160,90 from the top, which is 360 - 90 = 270 from the
// bottom. With side bars, the finger at half the width is at 640; less the 160 bar and divided by
// 1.5 that is 320. At high density 1280 points are 2560 pixels, and a quarter of that is 640.
TEST(WindowEvents, PointsBecomeRenderPixelsFromTheBottomLeft) {
  struct Case {
    const char* what;
    WindowGeometry geometry;
    int mouseX, mouseY;  // window points from the top-left
    float fingerX, fingerY;  // fractions of the window
    engine::Vec2 mouseAt, fingerAt;  // render pixels from the bottom-left
  };
  const Case cases[] = {
      // 640x360 doubled fills 1280x720.
      {"same shape", Geometry(640, 360, 1280, 720), 320, 180, 0.25f, 0.25f, {160, 270}, {160, 270}},
      // 640x480 at 1.5 is 960 wide, with 160-pixel bars left and right.
      {"bars at the sides", Geometry(640, 480, 1280, 720), 160, 0, 0.5f, 1.0f, {0, 480}, {320, 0}},
      // Two pixels per point: points are doubled before the render area's scale of 4.
      {"high density", Geometry(640, 360, 1280, 720, 2), 1280, 720, 0.0f, 0.5f, {640, 0}, {0, 180}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SdlEvents events;
    engine::Input input;
    EXPECT_EQ(events.Handle(Mouse(SDL_MOUSEMOTION, c.mouseX, c.mouseY), input, c.geometry), WindowAction::None);
    events.Handle(Finger(SDL_FINGERDOWN, 7, 1, c.fingerX, c.fingerY), input, c.geometry);
    // Handled events are read after the next BeginFrame, so each check in these tests comes behind
    // one.
    input.BeginFrame();
    ExpectAt(input.PointerPosition(), c.mouseAt);
    ASSERT_EQ(input.TouchCount(), 1);
    ExpectAt(input.Touches()[0].position, c.fingerAt);
  }
}

TEST(WindowEvents, FingersOfAnyDeviceGetSmallIdsAndLeaveThePointerAlone) {
  const WindowGeometry g = Geometry(640, 360, 1280, 720);
  SdlEvents events;
  engine::Input input;
  events.Handle(Mouse(SDL_MOUSEMOTION, 100, 100), input, g);
  events.Handle(Finger(SDL_FINGERDOWN, 123456789, 987654321, 0.1f, 0.1f), input, g);
  events.Handle(Finger(SDL_FINGERDOWN, -5, 2, 0.9f, 0.9f), input, g);
  // A touch copied as a mouse event moves nothing: the touch itself counts.
  events.Handle(Mouse(SDL_MOUSEMOTION, 1000, 600, 0, SDL_TOUCH_MOUSEID), input, g);
  events.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 1000, 600, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), input, g);
  input.BeginFrame();
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.Touches()[0].fingerId, 0);
  EXPECT_EQ(input.Touches()[1].fingerId, 1);
  // Still the real mouse's 100,100: halved to 50,50 and turned over to 360 - 50 = 310. The copied
  // motion to 1000,600 would have given 500,60.
  ExpectAt(input.PointerPosition(), {50, 310});
  EXPECT_FALSE(input.GetMouseButton(0));

  // The first finger lifts; the next new finger takes the freed id, not a third one.
  events.Handle(Finger(SDL_FINGERUP, 123456789, 987654321, 0.1f, 0.1f), input, g);
  // A frame passes between the lift and the new finger, so the end of the old touch and the start
  // of the new one, both under id 0, fall in different frames.
  input.BeginFrame();
  events.Handle(Finger(SDL_FINGERDOWN, 3, 3, 0.5f, 0.5f), input, g);
  events.Handle(Finger(SDL_FINGERMOTION, -5, 2, 0.75f, 0.5f), input, g);
  input.BeginFrame();
  ASSERT_EQ(input.TouchCount(), 2);
  bool sawNew = false;
  // Touches are told apart by id, so the test does not depend on the order in which they are
  // listed.
  for (const engine::Touch& t : input.Touches()) {
    if (t.fingerId == 0) {
      sawNew = true;
      ExpectAt(t.position, {320, 180});
    } else {
      EXPECT_EQ(t.fingerId, 1);
      // The second finger keeps id 1 through its motion: 0.75 of 1280 is 960, halved to 480.
      ExpectAt(t.position, {480, 180});
    }
  }
  EXPECT_TRUE(sawNew);
}

TEST(WindowEvents, TouchesWithBrokenPositionsAreDroppedAndEdgesClamped) {
  const WindowGeometry g = Geometry(640, 360, 1280, 720);
  SdlEvents events;
  engine::Input input;
  events.Handle(Finger(SDL_FINGERDOWN, 1, 1, std::numeric_limits<float>::quiet_NaN(), 0.5f), input, g);
  events.Handle(Finger(SDL_FINGERDOWN, 1, 2, 0.5f, std::numeric_limits<float>::infinity()), input, g);
  // Finite but outside the window, so it is kept and pulled to the nearest edge: -3 becomes the
  // left edge and 9 the bottom one, which is 0,0 in render pixels.
  events.Handle(Finger(SDL_FINGERDOWN, 1, 3, -3.0f, 9.0f), input, g);
  // Motion and lifting of a finger never seen go nowhere.
  events.Handle(Finger(SDL_FINGERMOTION, 1, 99, 0.5f, 0.5f), input, g);
  events.Handle(Finger(SDL_FINGERUP, 1, 98, 0.5f, 0.5f), input, g);
  input.BeginFrame();
  ASSERT_EQ(input.TouchCount(), 1);
  // The broken touches used up no id, so the third finger still gets the first one.
  EXPECT_EQ(input.Touches()[0].fingerId, 0);
  ExpectAt(input.Touches()[0].position, {0, 0});
}

TEST(WindowEvents, FullScreenKeysGoToTheWindowAndOtherKeysToTheGame) {
  const WindowGeometry g = Geometry(640, 360, 1280, 720);
  SdlEvents events;
  engine::Input input;
  EXPECT_EQ(events.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_F11), input, g), WindowAction::ToggleFullScreen);
  // A repeat must not toggle, or holding F11 would flip the window back and forth.
  EXPECT_EQ(events.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_F11, KMOD_NONE, 1), input, g), WindowAction::None);
  EXPECT_EQ(events.Handle(Key(SDL_KEYUP, SDL_SCANCODE_F11), input, g), WindowAction::None);
  EXPECT_EQ(events.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT), input, g), WindowAction::ToggleFullScreen);
  input.BeginFrame();
  // The window's keys are checked before any game key is sent, so a single leaked press would show
  // here.
  EXPECT_FALSE(input.AnyKeyDown()) << "Alt+Enter also reached the game";

  // The same Return key without Alt belongs to the game, so the modifier alone decides.
  EXPECT_EQ(events.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN), input, g), WindowAction::None);
  EXPECT_EQ(events.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_W), input, g), WindowAction::None);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // SDL's text events carry UTF-8. The last two bytes are one accented letter, so the text must
  // pass through as bytes, unsplit.
  SDL_strlcpy(text.text.text, "w\xc3\xa9", sizeof(text.text.text));
  events.Handle(text, input, g);
  input.BeginFrame();
  EXPECT_TRUE(input.GetKeyDown(engine::Key::Return));
  EXPECT_TRUE(input.GetKey(engine::Key::W));
  EXPECT_EQ(input.TextThisFrame(), "w\xc3\xa9");

  // A held W repeats as nothing new; W let go is up.
  events.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_W, KMOD_NONE, 1), input, g);
  // The new frame ends W's "went down" state while W stays held, which is what the next two checks
  // tell apart.
  input.BeginFrame();
  EXPECT_TRUE(input.GetKey(engine::Key::W));
  EXPECT_FALSE(input.GetKeyDown(engine::Key::W));
  events.Handle(Key(SDL_KEYUP, SDL_SCANCODE_W), input, g);
  input.BeginFrame();
  EXPECT_TRUE(input.GetKeyUp(engine::Key::W));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_EQ(events.Handle(quit, input, g), WindowAction::Quit);
}

// SDL numbers the right button 3, the engine numbers it 1. The extra X1 button must not turn up as
// button 0 or 2. No motion comes first, so the press itself has to move the pointer to 640,360
// halved.
TEST(WindowEvents, MouseButtonsPressThePointersButtonsWhereTheyHappen) {
  const WindowGeometry g = Geometry(640, 360, 1280, 720);
  SdlEvents events;
  engine::Input input;
  events.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 640, 360, SDL_BUTTON_RIGHT), input, g);
  events.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 640, 360, SDL_BUTTON_X1), input, g);
  input.BeginFrame();
  ExpectAt(input.PointerPosition(), {320, 180});
  EXPECT_TRUE(input.GetMouseButtonDown(1));
  EXPECT_FALSE(input.GetMouseButton(0));
  EXPECT_FALSE(input.GetMouseButton(2));
}

}  // namespace
