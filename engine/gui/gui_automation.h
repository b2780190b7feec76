#pragma once
// Driving the GUI as a player would, for tests, bots and tools. Everything acts on the last
// frame's draw list and takes effect in the next frame.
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
// The topmost control whose text is exactly `text`, pressable kinds (buttons, toggles) first;
// nullptr when there is none.
const GuiDrawCommand* Find(const Gui& gui, std::string_view text);
// Clicks the centre of the visible part of the control labelled `label` (pointer down and up in
// the next frame); false, and nothing injected, when no such control was drawn or none of it can
// be seen. A disabled control is clicked like any other, and ignores it.
bool PressButton(Gui& gui, std::string_view label);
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
