/*
 * Copies one frame's readout into the HUD elements. The small helpers look up a handle, skip it
 * when the object is gone and write only when the value differs, so an unchanged HUD causes no
 * writes. Refresh runs the parts in turn; feed and chat are rebuilt only when their update flags
 * are set and otherwise keep their last lines. The scope texture and the damage flag are
 * remembered between frames to detect changes, while scratch_ and line_ are just reused buffers
 * that each user resets before filling.
 */
#include "game/hud/hud_refresh.h"

#include <cmath>

#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/core/game_object.h"
#include "game/hud/hit_indicator.h"
#include "game/hud/hud_elements.h"
#include "game/hud/hud_readout.h"

namespace game {
namespace {

void SetText(const engine::Ref<engine::Text>& ref, std::string_view text) {
  if (engine::Text* t = ref.Get(); t != nullptr && t->text != text) t->text = text;
}

void SetBoth(const ShadowedText& s, std::string_view text) {
  SetText(s.mainText, text);
  SetText(s.textShadow, text);
}

template <class G>
void SetColor(const engine::Ref<G>& ref, const engine::Color& c) {
  if (G* g = ref.Get(); g != nullptr && g->color != c) g->color = c;
}

// Works on world positions, so an element lands on the same pixel whatever its parent is.
void MoveTo(engine::Component* c, engine::Vec2 p) {
  if (c == nullptr) return;
  engine::Transform& t = c->GetTransform();
  const engine::Vec3 at(p.x, p.y, 0);
  if (t.Position() != at) t.SetPosition(at);
}

void SetSize(engine::Component* c, engine::Vec2 size) {
  if (c == nullptr) return;
  engine::RectTransform& rt = engine::EnsureRectTransform(c->Object());
  if (rt.sizeDelta != size) rt.sizeDelta = size;
}

void Show(engine::GameObject* o, bool shown) {
  if (o != nullptr && o->ActiveSelf() != shown) o->SetActive(shown);
}

void AppendInt(std::string& out, int v) { out += std::to_string(v); }

}  // namespace

void HudRefresh::Refresh(const HudReadout& in, HudElements& h, float canvasWidth, float canvasHeight,
                         int screenHeight) {
  // While the room is being left, health, ammunition, crosshair and scope stay as they were; the
  // steps below still run.
  if (!in.leavingRoom) SoldierStatus(in, h, canvasWidth, canvasHeight, screenHeight);
  DamageOverlay(in, h, canvasWidth, canvasHeight);
  Prompts(in, h);
  if (in.updateActionReports) Feed(in, h, canvasWidth, canvasHeight);
  if (in.updateChatMessages) Chat(in, h);
}

void HudRefresh::SoldierStatus(const HudReadout& in, HudElements& h, float w, float hh, int sh) {
  if (!in.hasSoldier || in.playerKilled) {
    SetText(h.hpText, "");
    SetText(h.weaponAndAmmoText, "");
    Show(h.crosshairRoot.Get(), false);
    // Without a living soldier nothing aims: the scope goes with it, and is set up afresh when
    // the next soldier aims.
    if (engine::Image* scope = h.sniperScope.Get()) Show(&scope->Object(), false);
    scopeTextureTmp = {};
    return;
  }
  scratch_.clear();
  AppendInt(scratch_, in.currentHP);
  scratch_ += " HP";
  SetText(h.hpText, scratch_);
  scratch_.clear();
  if (in.weapon) {
    AppendInt(scratch_, in.weapon->bulletsPerClip);
    scratch_ += " / ";
    AppendInt(scratch_, in.weapon->reserveBullets);
    scratch_ += ' ';
    scratch_ += in.weapon->weaponName;
  }
  SetText(h.weaponAndAmmoText, scratch_);

  if (in.currentFOV == in.defaultFOV) {
    Show(h.crosshairRoot.Get(), true);
    // Each bar's pivot is its inner end, so d is the empty distance from the centre to the bar. A
    // gap larger by 4 pushes all four bars 4 pixels outwards.
    const float d = kCrosshairInner + in.crosshairGap;
    const engine::Vec2 c(w / 2, hh / 2);
    MoveTo(h.crosshairSet[0].Get(), {c.x, c.y + d});
    MoveTo(h.crosshairSet[1].Get(), {c.x, c.y - d});
    MoveTo(h.crosshairSet[2].Get(), {c.x - d, c.y});
    MoveTo(h.crosshairSet[3].Get(), {c.x + d, c.y});
  }

  // Runs only when the texture changes, so size and visibility are not redone each frame. The new
  // texture is stored even if it cannot be drawn, which hides the scope once.
  if (!(scopeTextureTmp == in.currentScopeTexture)) {
    scopeTextureTmp = in.currentScopeTexture;
    engine::Image* scope = h.sniperScope.Get();
    const engine::Rect& r = scopeTextureTmp.rect;
    // A sprite without height has no shape to keep: it shows no scope rather than an endless one.
    const bool drawable = scopeTextureTmp && r.height > 0 && std::isfinite(r.width / r.height) && r.width > 0;
    if (scope != nullptr && drawable) {
      // The two 0.01 factors cancel out, leaving width over height. A 200 by 100 sprite gives 2,
      // so on a screen 1080 high the scope measures 2160 by 1080: full height, with its shape
      // kept.
      scopeTextureRatio = (r.width * 0.01f) / (r.height * 0.01f);
      scope->sprite = scopeTextureTmp;
      const float side = static_cast<float>(sh);
      SetSize(scope, {scopeTextureRatio * side, side});
      Show(&scope->Object(), true);
    } else if (scope != nullptr) {
      Show(&scope->Object(), false);
    }
  }
}

void HudRefresh::DamageOverlay(const HudReadout& in, HudElements& h, float w, float hh) {
  const bool showing = in.hit != nullptr && in.hit->doingHitDetector;
  if (showing) {
    SetSize(h.redScreen.Get(), {w, hh});
    SetColor(h.redScreen, {1, 0, 0, in.hit->redScreenFade / kRedScreenDivisor});
    // Must follow the order of hitDetectorSet: top, bottom, left, right.
    const float fades[4] = {in.hit->hitTopFade, in.hit->hitBottomFade, in.hit->hitLeftFade, in.hit->hitRightFade};
    for (int i = 0; i < 4; ++i) SetColor(h.hitDetectorSet[i], {1, 1, 1, fades[i]});
    // Remembers that something was drawn, so the first frame without a hit makes the overlay
    // transparent once and later frames skip it.
    previousHitDetector = true;
  } else if (previousHitDetector) {
    previousHitDetector = false;
    SetColor(h.redScreen, {1, 1, 1, 0});
    for (const auto& marker : h.hitDetectorSet) SetColor(marker, {1, 1, 1, 0});
  }
}

void HudRefresh::Prompts(const HudReadout& in, HudElements& h) {
  if (in.cash) {
    SetColor(h.cashText, in.cash->totalCashColor);
    scratch_.clear();
    AppendInt(scratch_, in.cash->cash);
    scratch_ += " $";
    SetText(h.cashText, scratch_);
    SetColor(h.addMoreCashText, in.cash->addingCashColor);
    SetText(h.addMoreCashText, in.cash->scoreToAdd);
  } else {
    // Without a cash readout the texts are emptied and their colours left alone.
    SetText(h.cashText, "");
    SetText(h.addMoreCashText, "");
  }
  SetText(h.roundTimeText, in.roundTimeString);

  scratch_.clear();
  // Zero still counts as a running respawn and shows "0 seconds"; only a negative value empties
  // the prompt.
  if (in.currentRespawnTime >= 0) {
    scratch_ = "You will respawn in: ";
    AppendInt(scratch_, in.currentRespawnTime);
    scratch_ += " seconds";
  }
  SetBoth(h.respawnTimeText, scratch_);

  scratch_.clear();
  // The prompt disappears only for a soldier whose purchase time has run out. With 12 seconds left
  // it adds "12 seconds left"; without a soldier it shows the first line alone.
  if (!(in.hasSoldier && in.timeToPurchase < 1)) {
    scratch_ = "Tap here to open Buy Menu\n";
    if (in.hasSoldier && in.timeToPurchase >= 1) {
      AppendInt(scratch_, in.timeToPurchase);
      scratch_ += " seconds left";
    }
  }
  SetBoth(h.buyMenuText, scratch_);
  SetBoth(h.refillAmmoText, in.inBuySpot ? "Tap here to refill ammo" : "");
}

void HudRefresh::Feed(const HudReadout& in, HudElements& h, float w, float hh) {
  // Walks the slots, not the entries: slots beyond the last entry are blanked, and entries beyond
  // the last slot are not shown.
  for (std::size_t i = 0; i < h.actionReports.size(); ++i) {
    const ShadowedText& slot = h.actionReports[i];
    if (i >= in.actionReports.size()) {
      SetBoth(slot, "");
      continue;
    }
    const FeedLineView& e = in.actionReports[i];
    BuildFeedLine(line_, e.leftText, e.middleText, e.rightText, e.leftTextColor, e.rightTextColor, in.hudColor);
    const float down = 25.0f * static_cast<float>(i);
    // The shadow moves first because the main text is its child and would be dragged along; the
    // main text then gets its own absolute place. With hh 1080, entry 2 has its main text at y
    // 1020 and its shadow at 1019.
    MoveTo(slot.textShadow.Get(), {w - 10 + 1, hh - 10 - down - 1});
    SetText(slot.textShadow, line_.plain);
    MoveTo(slot.mainText.Get(), {w - 10, hh - 10 - down});
    SetText(slot.mainText, line_.coloured);
  }
}

void HudRefresh::Chat(const HudReadout& in, HudElements& h) {
  for (std::size_t i = 0; i < h.chatMessages.size(); ++i) {
    const ShadowedText& slot = h.chatMessages[i];
    // A message keeps the slot of its index, so an expired one leaves its slot blank instead of
    // letting others move up. An open chat ignores the timers.
    const bool shown = i < in.chatMessages.size() && (in.chatMessages[i].timer > 0 || in.chatOpen);
    if (!shown) {
      SetBoth(slot, "");
      continue;
    }
    const ChatLineView& m = in.chatMessages[i];
    BuildChatLine(line_, m.isTeamChat, m.senderName, m.senderTeamColor, m.text, in.hudColor, in.chatTextLimit);
    // Height of the shadow; the main text is one higher. Message 0, the newest, is lowest at 300,
    // message 1 is at 325, and older ones stack upwards.
    const float y = 299.0f + 25.0f * static_cast<float>(i);
    MoveTo(slot.textShadow.Get(), {11, y});
    SetText(slot.textShadow, line_.plain);
    MoveTo(slot.mainText.Get(), {10, y + 1});
    SetText(slot.mainText, line_.coloured);
  }
}

}  // namespace game
