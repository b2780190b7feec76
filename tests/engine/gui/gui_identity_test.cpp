#include <gtest/gtest.h>

#include "gui_fixture.h"

namespace engine::testing {
namespace {

constexpr GuiRect kHeld{200, 200, 120, 40};
constexpr Vec2 kOnHeld{260, 220};  // inside kHeld, in the GUI's top-left pixels
// The input counts from the bottom of the 600-pixel screen.
constexpr Vec2 kOnHeldForInput{kOnHeld.x, 600 - kOnHeld.y};

// Presses and releases by mouse or by a finger, in the input's bottom-left pixels.
struct Pointer {
  bool finger;
  void Down(Input& in) const {
    if (finger) {
      in.BeginTouch(4, kOnHeldForInput);
    } else {
      in.SetPointerPosition(kOnHeldForInput);
      in.SetPointerButton(0, true);
    }
  }
  void Up(Input& in) const {
    if (finger) {
      in.EndTouch(4);
    } else {
      in.SetPointerButton(0, false);
    }
  }
};

TEST_F(GuiTest, AHeldButtonOrRepeatButtonKeepsItsPressWhileAControlBeforeItComesAndGoes) {
  for (const bool finger : {false, true}) {
    for (const bool repeat : {false, true}) {
      for (GameObject* root : engine_.Roots()) engine_.DestroyImmediate(root);
      const std::string what = std::string(finger ? "finger, " : "mouse, ") + (repeat ? "repeat button" : "button");
      bool before = false;
      int fired = 0;
      Script([&](Gui& g) {
        if (before) {
          g.Label({10, 10, 200, 20}, "Low ammo");
          g.Button({10, 40, 100, 30}, "Reload");
        }
        const bool hit = repeat ? g.RepeatButton(kHeld, "Fire") : g.Button(kHeld, "Fire");
        if (hit) ++fired;
      });
      Frame();
      const Pointer pointer{finger};
      pointer.Down(input());
      Frame();
      for (const bool shown : {true, false, true}) {
        before = shown;
        Frame();
        EXPECT_TRUE(Must("Fire").active) << what << ", the label shown: " << shown;
      }
      pointer.Up(input());
      Frame();
      EXPECT_FALSE(Must("Fire").active) << what;
      // A button clicks once on the release; a repeat button fires in every frame it was held.
      EXPECT_EQ(fired, repeat ? 4 : 1) << what;
      Frame(2);
      EXPECT_EQ(fired, repeat ? 4 : 1) << what << ": nothing after the release";
    }
  }
}

TEST_F(GuiTest, ControlsWithTheSameLabelAreToldApartByScopeAndByOrderWithinOne) {
  // Rows drawn in their own scope: removing a row above leaves the held "+" of the row below.
  std::vector<std::string> rows = {"a", "b"};
  std::string clicked;
  Script([&](Gui& g) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      g.PushId(rows[i]);
      if (g.Button({10, 10 + 40 * static_cast<float>(i), 40, 30}, "+")) clicked += rows[i];
      g.PopId();
    }
    // Without scopes, two "+" are two controls all the same.
    g.Button({400, 10, 40, 30}, "-");
    g.Button({400, 50, 40, 30}, "-");
  });
  Frame();
  PointerAt({30, 65});  // row "b"
  input().SetPointerButton(0, true);
  Frame();
  int activeMinus = 0;
  for (const GuiDrawCommand& c : gui().LastDrawList()) activeMinus += c.text == "-" && c.active;
  EXPECT_EQ(activeMinus, 0);
  rows.erase(rows.begin());
  Frame();
  PointerAt({30, 25});  // row "b" moved up under the pointer
  input().SetPointerButton(0, false);
  Frame();
  EXPECT_EQ(clicked, "b");

  // The second "-" held, the first one's press is its own.
  PointerAt({420, 65});
  input().SetPointerButton(0, true);
  Frame();
  const auto& list = gui().LastDrawList();
  std::vector<bool> active;
  for (const GuiDrawCommand& c : list)
    if (c.text == "-") active.push_back(c.active);
  EXPECT_EQ(active, (std::vector<bool>{false, true}));
  input().SetPointerButton(0, false);
  Frame();
}

// Several buttons showing "Buy", each named for what it buys: the draw list carries the name and a
// press by name reaches that button alone, whatever the others show.
TEST_F(GuiTest, NamedControlsShowingOneTextArePressedByTheirNames) {
  const std::vector<std::string> items = {"Axe", "Bow", "Cart"};
  std::string bought;
  Script([&](Gui& g) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      g.SetNextControlName("Buy " + items[i]);
      if (g.Button({10, 10 + 40 * static_cast<float>(i), 80, 30}, i == 0 ? "Equipped" : "Buy")) bought += items[i];
    }
    g.Button({200, 10, 80, 30}, "Buy");  // unnamed: found by its text only
  });
  Frame();
  std::vector<std::string> names;
  for (const GuiDrawCommand& c : gui().LastDrawList()) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Buy Axe", "Buy Bow", "Buy Cart", ""}));
  ASSERT_TRUE(gui_automation::PressButton(gui(), "Buy Cart"));
  Frame();
  ASSERT_TRUE(gui_automation::PressButton(gui(), "Buy Axe"));  // shows "Equipped"
  Frame();
  EXPECT_EQ(bought, "CartAxe");
  EXPECT_EQ(gui_automation::Find(gui(), "Buy Dog"), nullptr);
}

TEST_F(GuiTest, EachComponentAndWindowIsAScopeOfItsOwn) {
  const auto okButtons = [&] {
    std::vector<bool> active;
    for (const GuiDrawCommand& c : gui().LastDrawList())
      if (c.text == "OK") active.push_back(c.active);
    return active;
  };
  Script([&](Gui& g) { g.Button({10, 10, 100, 30}, "OK"); });
  Script([&](Gui& g) {
    g.Button({10, 50, 100, 30}, "OK");
    g.Window(
        0, {300, 0, 200, 200},
        [&](int) {
          g.Button({10, 30, 100, 30}, "OK");
        },
        "W");
  });
  Frame();
  PointerAt({60, 25});
  input().SetPointerButton(0, true);
  Frame();
  EXPECT_EQ(okButtons(), (std::vector<bool>{true, false, false}));
  input().SetPointerButton(0, false);
  Frame();
  PointerAt({360, 45});  // the window's
  input().SetPointerButton(0, true);
  Frame();
  EXPECT_EQ(okButtons(), (std::vector<bool>{false, false, true}));
  input().SetPointerButton(0, false);
  Frame();
  EXPECT_TRUE(engine_.GetLog().Lines().empty());
}

TEST_F(GuiTest, FocusAndADraggedScrollBarStayWithTheirControlWhileOthersComeAndGo) {
  bool header = false;
  std::string first, second;
  Vec2 scroll{0, 0};
  Script([&](Gui& g) {
    if (header) {
      g.Label({10, 0, 200, 20}, "New message");
      g.Button({250, 0, 100, 20}, "Dismiss");
    }
    g.TextField({10, 30, 200, 25}, first);
    g.TextField({10, 60, 200, 25}, second);
    scroll = g.BeginScrollView({400, 100, 200, 100}, scroll, {0, 0, 180, 1000});
    g.Label({0, 0, 100, 20}, "top");
    g.EndScrollView();
  });
  Frame();
  gui_automation::ClickAt(gui(), {100, 72});  // the second field
  Frame();
  header = true;
  gui_automation::TypeText(gui(), "hi");
  Frame();
  EXPECT_EQ(second, "hi");
  EXPECT_EQ(first, "");

  // The vertical bar's thumb, grabbed and dragged while the header goes away again.
  PointerAt({593, 105});
  input().SetPointerButton(0, true);
  Frame();
  header = false;
  PointerAt({593, 135});
  Frame();
  EXPECT_GT(scroll.y, 0) << "the drag kept the thumb";
  input().SetPointerButton(0, false);
  Frame();
}

TEST_F(GuiTest, UnbalancedIdScopesAreReportedAndEndWithTheirWindowOrComponent) {
  bool pressed = false;
  Script([&](Gui& g) {
    g.PopId();  // nothing to pop
    g.Window(
        0, {0, 0, 300, 300},
        [&](int) {
          g.PushId("left open");
          g.PopId();
          g.PopId();  // would pop the window's own scope
          g.PushId(7);
        },
        "W");
    g.PushId("left open by the component");
  });
  Script([&](Gui& g) { pressed |= g.Button({400, 10, 100, 30}, "After"); });
  Frame(2);
  ASSERT_TRUE(gui_automation::PressButton(gui(), "After"));
  Frame();
  EXPECT_TRUE(pressed) << "the next component starts from its own scope";
  EXPECT_TRUE(engine_.GetLog().Contains("PopId without its PushId"));
  EXPECT_TRUE(engine_.GetLog().Contains("PushId without its PopId in a window"));
  EXPECT_TRUE(engine_.GetLog().Contains("GUI: PushId without its PopId"));
}

}  // namespace
}  // namespace engine::testing
