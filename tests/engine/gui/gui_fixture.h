/*
 * Provides GUI tests with an engine that has a fixed screen size plus the font and GUI modules,
 * and with helpers to inject pointer input and look up what was drawn. A test hands a lambda to
 * Script, which creates a component that calls it from OnGUI. Frame then advances the engine, and
 * Drawn, Must and IndexOf search the latest draw list by text.
 */
#pragma once
// An engine with an 800 × 600 screen and components whose GUI callback runs a test's lambda.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_automation.h"
#include "engine/text/fonts.h"
#include "platform/host/host_platform.h"

namespace engine::testing {

class GuiScript : public Behaviour<GuiScript> {
 public:
  std::function<void(Gui&)> draw;
  void OnGUI() override {
    // Calling an empty std::function throws, so a script without a lambda simply draws nothing.
    if (draw) draw(GetEngine().Get<Gui>());
  }
};

class GuiTest : public ::testing::Test {
 protected:
  static constexpr float kWidth = 800, kHeight = 600;
  static EngineOptions Options() {
    EngineOptions o;
    o.platform = platform::HostFiles();
    o.echoLog = false;
    return o;
  }
  GuiTest() : engine_(Options()) {
    engine_.GetDisplay().SetScreenSize(static_cast<int>(kWidth), static_cast<int>(kHeight));
    engine_.Emplace<Fonts>();
    engine_.Emplace<Gui>();
  }

  // The lambda runs again in later frames, so whatever it captures by reference must outlive them.
  GuiScript& Script(std::function<void(Gui&)> draw) {
    GuiScript* s = engine_.CreateObject("ui")->AddComponent<GuiScript>();
    s->draw = std::move(draw);
    return *s;
  }
  void Frame(int frames = 1) { engine_.Advance(frames, 1.0 / 60); }
  Gui& gui() { return engine_.Get<Gui>(); }
  Input& input() { return engine_.GetInput(); }

  // Input works in pixels from the bottom-left; these take top-left points like the GUI.
  static Vec2 Flip(Vec2 topLeft) { return {topLeft.x, kHeight - topLeft.y}; }
  // With a height of 600, the top-left point (30, 65) becomes (30, 535).
  void PointerAt(Vec2 topLeft) { input().SetPointerPosition(Flip(topLeft)); }

  // Returns the first match in draw order, or null. The pointer leads into the GUI's list, so read
  // it before the next Frame.
  const GuiDrawCommand* Drawn(std::string_view text) const {
    for (const GuiDrawCommand& c : engine_.Find<Gui>()->LastDrawList())
      if (c.text == text) return &c;
    return nullptr;
  }
  const GuiDrawCommand& Must(std::string_view text) const {
    const GuiDrawCommand* c = Drawn(text);
    if (c == nullptr) {
      // Records a failure without leaving the test; the blank command keeps the caller's
      // expression valid.
      ADD_FAILURE() << "nothing drawn with text \"" << text << "\"";
      return missing_;
    }
    return *c;
  }
  int IndexOf(std::string_view text) const {
    const auto& list = engine_.Find<Gui>()->LastDrawList();
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].text == text) return static_cast<int>(i);
    return -1;
  }

  Engine engine_;
  GuiDrawCommand missing_;
};

inline void ExpectRect(const Rect& actual, const Rect& expected, const char* what) {
  EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
  EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
  EXPECT_FLOAT_EQ(actual.width, expected.width) << what;
  EXPECT_FLOAT_EQ(actual.height, expected.height) << what;
}

}  // namespace engine::testing
