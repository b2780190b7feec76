/*
 * Compares the texts on the current room's HUD and the shared input values with the lists last
 * traced, and writes the difference. Check gathers both as ordered name and value lists, and
 * WriteChanges sends the differing fields out as one entry, then keeps the new list for the next
 * comparison. That memory belongs to one HUD, so meeting another one empties it first.
 */
#include "apps/skarnhold/hud_trace.h"

#include <cmath>

#include "apps/skarnhold/trace.h"
#include "engine/canvas/text.h"
#include "engine/core/engine.h"
#include "game/hud/room_ui.h"
#include "game/match/room_controller.h"
#include "game/settings/game_settings.h"

namespace skarnhold {
namespace {

// An unset handle reads as empty text, so an element the HUD lacks is traced as "" instead of
// being dereferenced.
std::string TextOf(const engine::Ref<engine::Text>& t) { return t.Get() != nullptr ? t->text : std::string(); }

engine::Data Lines(const std::vector<game::ShadowedText>& lines) {
  engine::Data::List out;
  for (const game::ShadowedText& line : lines) out.emplace_back(TextOf(line.mainText));
  return out;
}

// Deflections to a thousandth, so that equal runs trace equal text.
engine::Data Vector(engine::Vec2 v) {
  // Works in double: 0.70710677 becomes 707.10677, rounds to 707 and is traced as 0.707.
  const auto round = [](float f) { return std::round(static_cast<double>(f) * 1000) / 1000; };
  return engine::Data::List{round(v.x), round(v.y)};
}

}  // namespace

void HudTrace::Check() {
  if (!trace_.Enabled()) return;
  game::RoomController* rc = game::CurrentRoomController(engine_);
  game::RoomUI* hud = rc != nullptr ? rc->GetComponent<game::RoomUI>() : nullptr;
  if (hud == nullptr || !hud->Built()) return;
  if (hud_.Get() != hud) {
    // With the remembered lists empty, their size differs from the new ones, which makes
    // WriteChanges write each field again.
    hud_ = hud;
    lastHud_.clear();
    lastTouch_.clear();
  }
  const game::HudElements& h = hud->Elements();
  WriteChanges("hud",
               {{"hp", TextOf(h.hpText)},
                {"weapon", TextOf(h.weaponAndAmmoText)},
                {"cash", TextOf(h.cashText)},
                {"addCash", TextOf(h.addMoreCashText)},
                {"roundTime", TextOf(h.roundTimeText)},
                {"respawn", TextOf(h.respawnTimeText.mainText)},
                {"buy", TextOf(h.buyMenuText.mainText)},
                {"refill", TextOf(h.refillAmmoText.mainText)},
                {"feed", Lines(h.actionReports)},
                {"chat", Lines(h.chatMessages)}},
               lastHud_);
  const game::PlayerInput& in = game::Settings(engine_).input;
  WriteChanges("touch",
               {{"move", Vector(in.moveDirection())},
                {"look", Vector(in.lookDirection())},
                {"fire", in.mobileFiring()},
                {"refill", in.refillingAmmo()},
                {"reload", in.mobileReloading()},
                {"aim", in.mobileAiming()},
                {"jump", in.mobileJumping()},
                {"switch", in.switchWeaponIndex()}},
               lastTouch_);
}

void HudTrace::WriteChanges(std::string_view type, Fields now, Fields& last) {
  engine::Data::Table changed;
  // Fields are matched by position, so a caller must pass them in the same order each time; values
  // are compared by their JSON text.
  for (std::size_t i = 0; i < now.size(); ++i)
    if (last.size() != now.size() || last[i].second.ToJson() != now[i].second.ToJson()) changed.push_back(now[i]);
  if (changed.empty()) return;
  trace_.Write(engine_.GetTime().time, engine_.GetTime().frameCount, type, std::move(changed));
  last = std::move(now);
}

}  // namespace skarnhold
