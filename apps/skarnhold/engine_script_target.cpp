#include "apps/skarnhold/engine_script_target.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_automation.h"
#include "net/package/network_client.h"

namespace skarnhold {
namespace {

bool Pressable(engine::GuiControlKind kind) {
  return kind == engine::GuiControlKind::Button || kind == engine::GuiControlKind::RepeatButton ||
         kind == engine::GuiControlKind::Toggle;
}

// The centre of what can be seen of the control (its window or view may clip it).
engine::Vec2 VisibleCentre(const engine::GuiDrawCommand& c) {
  const float x0 = std::max(c.rect.x, c.clip.x), y0 = std::max(c.rect.y, c.clip.y);
  const float x1 = std::min(c.rect.x + c.rect.width, c.clip.x + c.clip.width);
  const float y1 = std::min(c.rect.y + c.rect.height, c.clip.y + c.clip.height);
  if (x1 <= x0 || y1 <= y0) return {c.rect.x + c.rect.width * 0.5f, c.rect.y + c.rect.height * 0.5f};
  return {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
}

const std::vector<engine::GuiDrawCommand>& Controls(engine::Engine& e) {
  return engine::gui_automation::Controls(e.Get<engine::Gui>());
}

}  // namespace

double EngineScriptTarget::Now() const { return engine_.GetTime().time; }

std::vector<std::string> EngineScriptTarget::ShownLabels() const {
  std::vector<std::string> out;
  for (const auto& c : Controls(engine_))
    if (!c.text.empty()) out.push_back(c.text);
  return out;
}

bool EngineScriptTarget::FindControl(std::string_view label, Control& control) const {
  const engine::GuiDrawCommand* best = nullptr;
  for (const auto& c : Controls(engine_)) {
    if (!LabelMatches(label, c.text)) continue;
    // Enabled over disabled, pressable over plain, later (on top) over earlier.
    const auto rank = [](const engine::GuiDrawCommand& d) { return (d.enabled ? 2 : 0) + (Pressable(d.kind) ? 1 : 0); };
    if (best == nullptr || rank(c) >= rank(*best)) best = &c;
  }
  if (best == nullptr) return false;
  control.centre = VisibleCentre(*best);
  control.enabled = best->enabled;
  return true;
}

bool EngineScriptTarget::FindTextField(int n, engine::Vec2& centre, std::string& text) const {
  int seen = 0;
  for (const auto& c : Controls(engine_))
    if (c.kind == engine::GuiControlKind::TextField && ++seen == n) {
      centre = VisibleCentre(c);
      text = c.text;
      return true;
    }
  return false;
}

engine::Vec2 EngineScriptTarget::ToInput(engine::Vec2 p) const {
  return {p.x, static_cast<float>(engine_.GetDisplay().Height()) - p.y};
}

void EngineScriptTarget::Click(engine::Vec2 point) {
  engine_.GetInput().SetPointerPosition(ToInput(point));
  engine::gui_automation::ClickAt(engine_.Get<engine::Gui>(), point);
}

void EngineScriptTarget::Type(std::string_view text) { engine_.GetInput().TypeText(text); }
void EngineScriptTarget::TapKey(engine::Key key) { engine_.GetInput().TapKey(key); }
void EngineScriptTarget::BeginTouch(int finger, engine::Vec2 p) { engine_.GetInput().BeginTouch(finger, ToInput(p)); }
void EngineScriptTarget::MoveTouch(int finger, engine::Vec2 p) { engine_.GetInput().MoveTouch(finger, ToInput(p)); }
void EngineScriptTarget::EndTouch(int finger) { engine_.GetInput().EndTouch(finger); }
int EngineScriptTarget::RoomPlayerCount() const {
  const net::RoomState* room = engine_.Get<net::NetworkClient>().CurrentRoom();
  return room != nullptr ? static_cast<int>(room->players.size()) : 0;
}

int EngineScriptTarget::ActiveSceneIndex() const { return engine_.ActiveSceneIndex(); }
std::string EngineScriptTarget::ActiveSceneName() const { return engine_.ActiveSceneName(); }

}  // namespace skarnhold
