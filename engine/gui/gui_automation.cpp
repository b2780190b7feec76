/*
 * Finds controls in the last frame's draw list by text or name, and turns presses, drags and
 * typing into events queued through Gui::Inject. PressButton joins the two halves: Find picks the
 * best match, VisibleCentre gives the point and ClickAt queues the click. No control reacts during
 * these calls, so a caller must let a frame run before looking for the effect. A pointer from Find
 * refers into the draw list and should not be kept past the next repaint.
 */
#include "engine/gui/gui_automation.h"

#include <algorithm>

#include "engine/gui/gui.h"
#include "engine/text/utf8.h"

namespace engine::gui_automation {
namespace {

bool Pressable(GuiControlKind kind) {
  return kind == GuiControlKind::Button || kind == GuiControlKind::RepeatButton || kind == GuiControlKind::Toggle;
}

GuiEvent PointerEvent(GuiEventType type, Vec2 at) {
  GuiEvent e;
  e.type = type;
  e.position = at;
  // Down, drag and up carry the same id, since a held control such as a scroll bar follows only
  // the pointer that pressed it.
  e.pointerId = -1;
  return e;
}

}  // namespace

const std::vector<GuiDrawCommand>& Controls(const Gui& gui) { return gui.LastDrawList(); }

// With ExactOrPrefix, "Play*" matches "Play Now" and a lone "*" matches everything; with Exact the
// star is an ordinary character.
bool LabelMatches(std::string_view label, std::string_view text, Match match) {
  if (match == Match::ExactOrPrefix && !label.empty() && label.back() == '*') {
    label.remove_suffix(1);
    return text.substr(0, label.size()) == label;
  }
  return text == label;
}

const GuiDrawCommand* Find(const Gui& gui, std::string_view label, Match match) {
  // The weights make each test outrank those after it together: a visible but disabled label
  // scores 4 and beats a hidden, enabled button with 2 + 1 = 3.
  const auto rank = [](const GuiDrawCommand& c) {
    return (VisibleCentre(c) ? 4 : 0) + (c.enabled ? 2 : 0) + (Pressable(c.kind) ? 1 : 0);
  };
  const GuiDrawCommand* best = nullptr;
  int bestRank = -1;
  for (const GuiDrawCommand& c : gui.LastDrawList()) {
    // The name counts only when there is one; otherwise an empty label would match every unnamed
    // control.
    if (!LabelMatches(label, c.text, match) && (c.name.empty() || !LabelMatches(label, c.name, match))) continue;
    const int r = rank(c);
    if (r >= bestRank) best = &c, bestRank = r;  // later is on top
  }
  return best;
}

std::optional<Vec2> VisibleCentre(const GuiDrawCommand& c) {
  const float x0 = std::max(c.rect.x, c.clip.x), y0 = std::max(c.rect.y, c.clip.y);
  const float x1 = std::min(c.rect.xMax(), c.clip.xMax()), y1 = std::min(c.rect.yMax(), c.clip.yMax());
  // Rectangles that merely touch count as hidden. A control from x 90 to 130 under a clip ending
  // at 100 gives 95.
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return Vec2((x0 + x1) * 0.5f, (y0 + y1) * 0.5f);
}

bool PressButton(Gui& gui, std::string_view label, Match match) {
  const GuiDrawCommand* c = Find(gui, label, match);
  if (c == nullptr) return false;
  const std::optional<Vec2> centre = VisibleCentre(*c);
  // Find prefers visible controls, so this means that every match is clipped away.
  if (!centre) return false;
  ClickAt(gui, *centre);
  return true;
}

void ClickAt(Gui& gui, Vec2 point) {
  gui.Inject(PointerEvent(GuiEventType::PointerDown, point));
  gui.Inject(PointerEvent(GuiEventType::PointerUp, point));
}

void Drag(Gui& gui, Vec2 from, Vec2 to) {
  gui.Inject(PointerEvent(GuiEventType::PointerDown, from));
  gui.Inject(PointerEvent(GuiEventType::PointerDrag, to));
  gui.Inject(PointerEvent(GuiEventType::PointerUp, to));
}

void TypeText(Gui& gui, std::string_view utf8Text) {
  for (std::size_t pos = 0; pos < utf8Text.size();) {
    GuiEvent e;
    e.type = GuiEventType::KeyDown;
    e.character = utf8::Next(utf8Text, pos);
    // Control characters, line breaks and tabs among them, are dropped; editing keys go through
    // PressKey.
    if (e.character < 0x20 || e.character == 0x7F) continue;
    gui.Inject(e);
  }
}

void PressKey(Gui& gui, Key key) {
  GuiEvent e;
  e.type = GuiEventType::KeyDown;
  e.key = key;
  gui.Inject(e);
}

}  // namespace engine::gui_automation
