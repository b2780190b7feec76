#pragma once
// Driving the GUI as a player would, for tests, bots and tools. Everything acts on the last
// frame's draw list and takes effect in the next frame.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/input.h"
#include "engine/math/types.h"

namespace engine {

class Gui;
struct GuiDrawCommand;

namespace gui_automation {

// The controls of the last frame, in drawing order.
const std::vector<GuiDrawCommand>& Controls(const Gui& gui);

enum class Match : std::uint8_t {
  Exact,
  // A label ending in '*' matches every text that starts with what comes before the '*'.
  ExactOrPrefix,
};
bool LabelMatches(std::string_view label, std::string_view text, Match match);

// The control showing `label`, or named `label` (SetNextControlName: one of several showing the
// same text told apart), that a player would reach for: one that can be seen over one
// clipped away entirely, then an enabled one, then a pressable kind (buttons, toggles) over plain
// text; among equals the topmost. nullptr when none matches.
const GuiDrawCommand* Find(const Gui& gui, std::string_view label, Match match = Match::Exact);
// The centre of the part of the control its window, group or view lets be seen; nothing when it
// is clipped away entirely (such a control cannot be pressed).
std::optional<Vec2> VisibleCentre(const GuiDrawCommand& control);
// Clicks the visible centre of the control `Find` gives (pointer down and up in the next frame);
// false, and nothing injected, when no such control was drawn or none of it can be seen. A
// disabled control is clicked like any other, and ignores it.
bool PressButton(Gui& gui, std::string_view label, Match match = Match::Exact);
// Pointer down and up at a screen point (pixels from the top-left).
void ClickAt(Gui& gui, Vec2 point);
// Pointer down at `from`, a drag to `to`, pointer up there.
void Drag(Gui& gui, Vec2 from, Vec2 to);
// Characters typed into the control that has the keyboard.
void TypeText(Gui& gui, std::string_view utf8);
// An editing key (Backspace, Delete, arrows, Home, End, Return).
void PressKey(Gui& gui, Key key);

}  // namespace gui_automation
}  // namespace engine
