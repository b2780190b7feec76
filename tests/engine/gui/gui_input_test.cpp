/*
 * Feeds mouse, touch, key and automation input to GUI controls and checks what the controls report
 * and what ends up in the draw list. Apart from the label-matching table, a test hands Script a
 * drawing callback that captures its locals by reference, runs a frame so the controls exist,
 * supplies input, and runs another frame before it looks at those locals. Changing a captured flag
 * between frames therefore changes what the callback does next. Positions given straight to the
 * input go through Flip, while the automation calls take the same coordinates as the control
 * rectangles.
 */
#include <gtest/gtest.h>

#include "gui_fixture.h"

namespace engine::testing {
namespace {

constexpr Vec2 kInside{60, 25};  // the centre of a button at (10, 10, 100, 30)
constexpr Vec2 kOutside{300, 300};

TEST_F(GuiTest, AButtonClicksOnPressAndReleaseInsideByMouseOrTouch) {
  struct Step {
    // Holds the input of one frame; the loop below runs a frame after each step, so a press and
    // its release arrive in different frames.
    std::function<void(Input&)> act;
  };
  const auto mouseDown = [](Vec2 at) {
    return Step{[at](Input& in) {
      in.SetPointerPosition(Flip(at));
      in.SetPointerButton(0, true);
    }};
  };
  // Move and release happen in one step, so in "released outside" no frame sees the button held
  // away from the control.
  const auto mouseUp = [](Vec2 at) {
    return Step{[at](Input& in) {
      in.SetPointerPosition(Flip(at));
      in.SetPointerButton(0, false);
    }};
  };
  // The captures are copies because the stored function runs long after this factory call has
  // returned.
  const auto touch = [](int finger, Vec2 at) { return Step{[=](Input& in) { in.BeginTouch(finger, Flip(at)); }}; };
  const auto move = [](int finger, Vec2 at) { return Step{[=](Input& in) { in.MoveTouch(finger, Flip(at)); }}; };
  const auto lift = [](int finger) { return Step{[=](Input& in) { in.EndTouch(finger); }}; };
  const auto cancel = [](int finger) { return Step{[=](Input& in) { in.CancelTouch(finger); }}; };
  struct Case {
    const char* name;
    std::vector<Step> frames;
    int clicks;
  };
  // The last two cases hold finger 1 on the button while finger 2 comes and goes elsewhere:
  // lifting finger 2 gives no click, and lifting finger 1 afterwards gives one. Cancelling a touch
  // differs from ending it, as it lets go without a click.
  const std::vector<Case> cases = {
      {"mouse down and up inside", {mouseDown(kInside), mouseUp(kInside)}, 1},
      {"released outside", {mouseDown(kInside), mouseUp(kOutside)}, 0},
      {"pressed outside, released inside", {mouseDown(kOutside), mouseUp(kInside)}, 0},
      {"tap", {touch(3, kInside), lift(3)}, 1},
      {"touch dragged off", {touch(3, kInside), move(3, kOutside), lift(3)}, 0},
      {"touch taken by the system", {touch(3, kInside), cancel(3)}, 0},
      {"another finger lifting", {touch(1, kInside), touch(2, kOutside), lift(2)}, 0},
      {"the pressing finger lifting", {touch(1, kInside), touch(2, kOutside), lift(2), lift(1)}, 1},
  };
  int clicks = 0;
  Script([&](Gui& g) {
    if (g.Button({10, 10, 100, 30}, "Play Now")) ++clicks;
  });
  Frame();
  for (const Case& c : cases) {
    // All cases share one callback and one counter, so the count restarts here.
    clicks = 0;
    for (const Step& s : c.frames) {
      s.act(input());
      Frame();
    }
    Frame(2);  // let go of everything
    EXPECT_EQ(clicks, c.clicks) << c.name;
  }
}

TEST_F(GuiTest, DisabledControlsDrawGreyedAndIgnoreClicks) {
  int offClicks = 0, onClicks = 0;
  std::string field = "abc";
  float slider = 1;
  // Read by the callback through its reference, so setting it later enables the same controls
  // without a new script.
  bool enabled = false;
  Script([&](Gui& g) {
    g.SetEnabled(enabled);
    if (g.Button({10, 10, 100, 30}, "Refresh")) ++offClicks;
    g.TextField({10, 50, 100, 25}, field, 20);
    slider = g.HorizontalSlider({10, 90, 100, 20}, slider, 0, 10);
    // "Back" stays enabled in both halves of the test and serves as the control that must respond.
    g.SetEnabled(true);
    if (g.Button({10, 130, 100, 30}, "Back")) ++onClicks;
  });
  Frame();
  // The points fall on "Refresh", the text field, the slider near its right end and "Back". An
  // enabled slider from 0 to 10 would leave its value of 1 far behind when pressed at x = 105 of
  // 10 to 110.
  for (Vec2 at : {Vec2{60, 25}, Vec2{60, 62}, Vec2{105, 100}, Vec2{60, 145}}) gui_automation::ClickAt(gui(), at);
  gui_automation::TypeText(gui(), "xyz");
  Frame();
  EXPECT_EQ(offClicks, 0);
  EXPECT_EQ(field, "abc");
  EXPECT_FLOAT_EQ(slider, 1);
  EXPECT_EQ(onClicks, 1);
  const GuiDrawCommand& off = Must("Refresh");
  const GuiDrawCommand& on = Must("Back");
  EXPECT_FALSE(off.enabled);
  EXPECT_TRUE(on.enabled);
  // Disabling halves the alpha: the text has half that of the enabled button, and the background
  // drops to 0.5.
  EXPECT_FLOAT_EQ(off.textColor.a, on.textColor.a * 0.5f);
  EXPECT_FLOAT_EQ(off.backgroundColor.a, 0.5f);
  EXPECT_FALSE(Must("abc").focused);

  // The same clicks reach them once they are enabled.
  enabled = true;
  Frame();
  gui_automation::ClickAt(gui(), {60, 25});
  // This click comes after the one on "Refresh" so that the field holds the focus when the text is
  // typed; the new letters follow the existing "abc".
  gui_automation::ClickAt(gui(), {60, 62});
  gui_automation::TypeText(gui(), "xyz");
  Frame();
  EXPECT_EQ(offClicks, 1);
  EXPECT_EQ(field, "abcxyz");
}

TEST_F(GuiTest, TextFieldFocusByNameAndLengthLimit) {
  std::string chat, other;
  // While this is true the callback asks for the focus in each pass, so it must be false before a
  // click can move the focus to the other field.
  bool focusChat = true;
  std::string pendingName;
  Script([&](Gui& g) {
    if (!pendingName.empty()) g.FocusControl(pendingName);  // asked for before the control is drawn
    g.SetNextControlName("ChatField");
    g.TextField({10, 10, 200, 25}, chat, 5);
    g.SetNextControlName("Other");
    g.TextField({10, 50, 200, 25}, other, 60);
    if (focusChat) g.FocusControl("ChatField");
  });
  Frame();
  EXPECT_EQ(gui().GetNameOfFocusedControl(), "ChatField");
  input().TypeText("hello world");
  Frame();
  // The limit of 5 keeps the first five of the eleven typed characters and drops the rest.
  EXPECT_EQ(chat, "hello");
  EXPECT_EQ(other, "");
  EXPECT_TRUE(Must("hello").focused);
  EXPECT_EQ(Must("hello").cursor, 5);

  input().TapKey(Key::Backspace);
  Frame();
  EXPECT_EQ(chat, "hell");
  // The limit counts characters, not bytes: "hell" plus one two-byte letter is 5 characters in 6
  // bytes, and the second letter is refused.
  input().TypeText("\xC3\xA9\xC3\xA9");  // two e-acutes: one fits
  Frame();
  EXPECT_EQ(chat, "hell\xC3\xA9");

  // A click on the other field takes the keyboard there.
  focusChat = false;
  gui_automation::ClickAt(gui(), {100, 62});
  gui_automation::TypeText(gui(), "ok");
  Frame();
  EXPECT_EQ(gui().GetNameOfFocusedControl(), "Other");
  EXPECT_EQ(other, "ok");
  EXPECT_EQ(chat, "hell\xC3\xA9");

  // Cleared, typing goes nowhere; a focus asked for by name before the control is drawn lands.
  gui().ClearFocus();
  input().TypeText("zz");
  Frame();
  EXPECT_EQ(other, "ok");
  EXPECT_EQ(gui().GetNameOfFocusedControl(), "");
  // The name is set for a single frame; the focus has to outlast the request, as the key presses
  // below rely on it.
  pendingName = "ChatField";
  Frame();
  pendingName.clear();
  EXPECT_EQ(gui().GetNameOfFocusedControl(), "ChatField");
  // Home moves the cursor to the start, so Delete removes the "h" in front of the rest.
  gui_automation::PressKey(gui(), Key::Home);
  gui_automation::PressKey(gui(), Key::Delete);
  Frame();
  EXPECT_EQ(chat, "ell\xC3\xA9");

  // A press on empty space takes the keyboard away.
  gui_automation::ClickAt(gui(), {700, 500});
  Frame();
  EXPECT_EQ(gui().GetNameOfFocusedControl(), "");
}

TEST_F(GuiTest, AFloodOfTypingIsSpreadOverFramesInOrder) {
  std::string field;
  Script([&](Gui& g) {
    g.SetNextControlName("Field");
    g.TextField({10, 10, 200, 25}, field);
    g.FocusControl("Field");
  });
  Frame();
  std::string typed;
  // The letters run through the alphabet in turn, so text that is lost or swapped between frames
  // shows up in the final comparison.
  for (int i = 0; i < 200; ++i) typed.push_back(static_cast<char>('a' + i % 26));
  input().TypeText(typed);
  Frame();
  EXPECT_GT(field.size(), 0u);
  EXPECT_LT(field.size(), typed.size()) << "one frame takes a share";
  // Four more frames must take in what the first left over, so 200 characters need at most five
  // frames.
  Frame(4);
  EXPECT_EQ(field, typed);
}

TEST_F(GuiTest, LowerDepthDrawsOnTopAndTakesThePointerFirst) {
  struct Case {
    int backDepth;  // the depth the first component sets; the second leaves its own at 0
    const char* top;
  };
  // The larger depth lies underneath: 150 puts "Back" below, -10 puts it on top, and with equal
  // depths the component added later wins.
  for (const Case c : {Case{150, "Front"}, Case{-10, "Back"}, Case{0, "Front"}}) {
    Engine& e = engine_;
    // The callbacks of the previous case refer to its own "clicked", which no longer exists, so
    // their objects must go before another frame runs.
    for (GameObject* root : e.Roots()) e.DestroyImmediate(root);
    std::string clicked;
    Script([&, c](Gui& g) {
      g.SetDepth(c.backDepth);
      g.Window(
          0, {100, 100, 300, 200},
          [&](int) {
            if (g.Button({50, 50, 100, 30}, "Back")) clicked = "Back";
          },
          "Back window");
    });
    Script([&](Gui& g) {
      g.Window(
          0, {150, 120, 300, 200},
          [&](int) {
            if (g.Button({0, 30, 100, 30}, "Front")) clicked = "Front";
          },
          "Front window");
    });
    Frame();
    // Both buttons cover the same area: 100 + 50 and 150 + 0 give x = 150, 100 + 50 and 120 + 30
    // give y = 150, each 100 by 30. The point is their common centre, so depth alone decides which
    // one reacts.
    PointerAt({200, 165});  // over both buttons
    gui_automation::ClickAt(gui(), {200, 165});
    Frame();
    EXPECT_EQ(clicked, c.top) << "back depth " << c.backDepth;
    const char* under = std::string_view(c.top) == "Front" ? "Back" : "Front";
    EXPECT_GT(IndexOf(c.top), IndexOf(under)) << "drawn later, on top";
    EXPECT_GT(IndexOf(c.top), IndexOf(std::string(under) + " window"));
    EXPECT_TRUE(Must(c.top).hovered);
    EXPECT_FALSE(Must(under).hovered);
  }
}

TEST_F(GuiTest, SliderFollowsTheDragAndStopsAtItsEnds) {
  float sensitivity = 1.5f;
  Script([&](Gui& g) {
    g.Window(
        0, {100, 100, 350, 270},
        [&](int) {
          sensitivity = g.HorizontalSlider({15, 195, 175, 25}, sensitivity, 0.1f, 7);
        },
        "");
  });
  Frame();
  // Window origin plus slider origin plus an offset of 87 across and 12 down, which gives (202,
  // 307).
  const Vec2 track{100 + 15 + 87, 100 + 195 + 12};
  gui_automation::Drag(gui(), track, {2000, track.y});
  Frame();
  // A drag far beyond the track gives exactly the end of the range, hence the exact comparison
  // here and for the lower end.
  EXPECT_EQ(sensitivity, 7.0f);
  gui_automation::Drag(gui(), track, {-50, track.y});
  Frame();
  EXPECT_EQ(sensitivity, 0.1f);
  // The middle of the track is the middle of the range.
  gui_automation::ClickAt(gui(), track);
  Frame();
  // The value runs over a travel of 175 - 12 = 163 pixels that begins 6 pixels in: 81 / 163 of
  // 6.9, plus 0.1, is about 3.53.
  EXPECT_NEAR(sensitivity, 0.1f + 6.9f * (87.0f - 6) / (175 - 12), 1e-4f);
}

TEST_F(GuiTest, AutomationPressesVisibleButtonsByLabel) {
  int plays = 0, hidden = 0;
  Script([&](Gui& g) {
    if (g.Button({10, 10, 100, 30}, "Play Now")) ++plays;
    g.BeginScrollView({10, 100, 200, 50}, {0, 0}, {0, 0, 180, 400});
    // The view shows 50 pixels of its content from 0 down, so a button at 300 is far outside it.
    if (g.Button({0, 300, 100, 30}, "Far below")) ++hidden;
    g.EndScrollView();
  });
  Frame();
  EXPECT_TRUE(gui_automation::PressButton(gui(), "Play Now"));
  EXPECT_EQ(plays, 0) << "takes effect in the next frame";
  Frame();
  EXPECT_EQ(plays, 1);
  EXPECT_FALSE(gui_automation::PressButton(gui(), "Nowhere"));
  // A control that is scrolled away can still be found, but pressing it is refused; the frame that
  // follows confirms that no click was left waiting.
  EXPECT_NE(gui_automation::Find(gui(), "Far below"), nullptr);
  EXPECT_FALSE(gui_automation::PressButton(gui(), "Far below")) << "scrolled out of view";
  Frame();
  EXPECT_EQ(hidden, 0);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(GuiTest, AutomationMatchesLabelsExactlyOrByPrefix) {
  using gui_automation::Match;
  struct Case {
    const char* label;
    const char* text;
    Match match;
    bool matches;
  };
  // A trailing * stands for any ending under ExactOrPrefix and is an ordinary character under
  // Exact. The text must contain the whole prefix, so "Conn" does not satisfy "Connect*".
  for (const Case& c : {
           Case{"Connect", "Connect", Match::Exact, true},
           Case{"Connect", "Connecting, please wait...", Match::ExactOrPrefix, false},
           Case{"Connect*", "Connecting, please wait...", Match::ExactOrPrefix, true},
           Case{"Connect*", "Connecting, please wait...", Match::Exact, false},
           Case{"Connect*", "Connect*", Match::Exact, true},
           Case{"Connect*", "Conn", Match::ExactOrPrefix, false},
           Case{"*", "", Match::ExactOrPrefix, true},
       })
    EXPECT_EQ(gui_automation::LabelMatches(c.label, c.text, c.match), c.matches) << c.label << " / " << c.text;
}

// The control a player would reach for: one that can be seen, then an enabled one, then a
// pressable one, then the topmost.
TEST_F(GuiTest, AutomationFindsWhatCanBeSeenEnabledAndPressedFirst) {
  // Labels are repeated so that one preference decides each search: the "Join" button beats the
  // label drawn after it, the enabled "Go" beats the disabled one drawn after it, and the visible
  // "Row" label beats the pressable button that is scrolled away.
  Script([&](Gui& g) {
    g.Button({10, 10, 100, 30}, "Join");
    g.Label({10, 50, 100, 30}, "Join");
    g.Button({10, 90, 100, 30}, "Go");
    g.SetEnabled(false);
    g.Button({10, 130, 100, 30}, "Go");
    g.SetEnabled(true);
    g.BeginScrollView({300, 100, 200, 100}, {0, 0}, {0, 0, 180, 400});
    g.Button({0, 300, 100, 30}, "Row");
    g.Button({0, 80, 100, 40}, "Half");  // its lower half is clipped away
    g.EndScrollView();
    g.Label({10, 170, 100, 30}, "Row");
  });
  Frame();
  // The y coordinate tells controls with the same label apart; -1 means that nothing was found.
  const auto foundAt = [&](std::string_view label) {
    const GuiDrawCommand* c = gui_automation::Find(gui(), label);
    return c != nullptr ? c->rect.y : -1.0f;
  };
  EXPECT_EQ(foundAt("Join"), 10);
  EXPECT_EQ(foundAt("Go"), 90);
  EXPECT_EQ(foundAt("Row"), 170);
  EXPECT_EQ(foundAt("G*"), -1) << "exact unless asked";
  EXPECT_EQ(gui_automation::Find(gui(), "G*", gui_automation::Match::ExactOrPrefix)->rect.y, 90);
  const std::optional<Vec2> half = gui_automation::VisibleCentre(*gui_automation::Find(gui(), "Half"));
  ASSERT_TRUE(half.has_value());
  EXPECT_FLOAT_EQ(half->x, 350);
  // The button spans 180 to 220 on screen and the view ends at 200, so the centre of what remains
  // is 190 rather than 200.
  EXPECT_FLOAT_EQ(half->y, 190);
}

}  // namespace
}  // namespace engine::testing
