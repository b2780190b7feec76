/*
 * Keeps a masked cash amount and the text and colours that show its last change. Awake publishes
 * the operations as callbacks in CombatLinks, and OnDestroy withdraws them. A gain or a payment
 * updates the amount first, then reports it to MatchEvents, then calls Flash, which starts the
 * CashFade routine unless one is running. The fade works on the shared colour members, so a new
 * flash during a fade restarts the colours without a second routine.
 */
#include "game/match/cash_economy.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/math/mathf.h"
#include "game/combat/combat_links.h"
#include "game/combat/match_events.h"
#include "game/match/cash_rules.h"
#include "game/settings/game_settings.h"

namespace game {
namespace {

float Length(const engine::Color& c) { return std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a); }

}  // namespace

void CashEconomy::Reflect(engine::Reflector& r) {
  r.Field("buySound", buySound);
  r.Field("cashRegisterSound", cashRegisterSound);
}

void CashEconomy::Awake() {
  const GameSettings& settings = Settings(GetEngine());
  // The peer has just entered the room: no cash, nothing being added, the amount at rest.
  totalCash_ = settings.MakeMasked(0);
  currentAddingCashColor = addingColorFadeTo;
  currentTotalCashColor = settings.hudColor;

  // The template gives the object its source; one is made when it does not.
  engine::AudioSource* source = GetComponent<engine::AudioSource>();
  // A source made here must not start by itself; PlaySound decides when it is heard.
  if (source == nullptr) {
    source = Object().AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
  }
  audioSource_ = engine::Ref<engine::AudioSource>(source);

  CombatLinks& links = GetEngine().Get<CombatLinks>();
  // The callbacks capture this, so they must not outlive the component; OnDestroy clears the same
  // four.
  links.cash = [this] { return GetCash(); };
  links.chargeRefill = [this] { SubstractCash(cash::kRefill); };
  links.addKillCash = [this](int bodyPart) { AddKillCash(bodyPart); };
  links.addCashDelayed = [this] { AddCashDelayed(); };
}

void CashEconomy::OnDestroy() {
  // Find allows for links that are already gone at teardown.
  if (CombatLinks* links = GetEngine().Find<CombatLinks>()) {
    links->cash = nullptr;
    links->chargeRefill = nullptr;
    links->addKillCash = nullptr;
    links->addCashDelayed = nullptr;
  }
}

CashReadout CashEconomy::Cash() const {
  return {GetCash(), currentTotalCashColor, currentAddingCashColor, scoreToAddTmp};
}

void CashEconomy::AddKillCash(int bodyPart) {
  const std::optional<int> amount = cash::Payment(bodyPart);
  if (!amount) return;
  scoreToAddTmp = std::to_string(*amount);
  // The reported amount is the difference really gained, which the ceiling can make smaller than
  // the payment. With 999,999,950 held, a headshot's 150 reaches kCap and 50 is reported, while
  // the text still reads 150.
  const int before = GetCash();
  totalCash_.Set(cash::Gain(before, *amount));
  Report(GetCash() - before, bodyPart == cash::kRoundWin ? "round win" : bodyPart == 0 ? "headshot kill" : "kill");
  Flash(addingColor);
}

void CashEconomy::AddCashDelayed() { StartRoutine(RoundWinPayment(), std::string(kRoundWinPayment)); }

engine::Routine CashEconomy::RoundWinPayment() {
  co_await engine::WaitSeconds(kRoundWinDelay);
  AddKillCash(cash::kRoundWin);
}

// The shop is found by its interface among the components of the same object. Without one the
// price is -1, which Affordable refuses.
int CashEconomy::Price(int type) const {
  for (const auto& c : Object().Components())
    if (const auto* prices = dynamic_cast<const WeaponPrices*>(c.get())) return prices->GetWeaponCost(type);
  return -1;
}

void CashEconomy::SubstractCash(int type) {
  // Emptied before the check, so a refused payment does not leave the previous change on display.
  scoreToAddTmp.clear();
  const int price = type == cash::kRefill ? cash::kRefillPrice : Price(type);
  // The callers check the price first; a payment the cash does not cover is refused here too.
  if (cash::Affordable(GetCash(), price)) {
    scoreToAddTmp = std::to_string(price);
    // Set comes before Report, which reads the balance anew: 250 less a refill of 100 reports -100
    // with a balance of 150.
    totalCash_.Set(GetCash() - price);
    Report(-price, type == cash::kRefill ? "refill" : "purchase");
    PlaySound(type == cash::kRefill ? buySound : cashRegisterSound);
  }
  Flash(substractingColor);
}

void CashEconomy::Report(int amount, std::string_view reason) const {
  if (const MatchEvents* events = GetEngine().Find<MatchEvents>())
    events->Cash({.amount = amount, .reason = reason, .balance = GetCash()});
}

void CashEconomy::PlaySound(const std::string& clip) {
  engine::AudioSource* source = audioSource_.Get();
  if (source == nullptr) return;
  source->Stop();
  source->clip = GetEngine().Get<engine::AudioSystem>().Clips().Find(clip);
  source->Play();
}

void CashEconomy::Flash(const engine::Color& color) {
  currentAddingCashColor = currentTotalCashColor = color;
  // A running fade reads the current colours on each pass, so it carries on from the new flash.
  if (!addingKillCash) StartRoutine(CashFade(), std::string(kCashFade));
}

engine::Routine CashEconomy::CashFade() {
  addingKillCash = true;
  addingColorFadeTo = currentAddingCashColor;
  addingColorFadeTo.a = 0;
  engine::Engine& engine = GetEngine();
  for (;;) {
    // Read on each pass, so a HUD colour changed during the fade becomes the new target.
    const engine::Color rest = Settings(engine).hudColor;
    if (std::abs(Length(rest) - Length(currentTotalCashColor)) <= kFadeDone) break;
    // A frame of 0.02 seconds covers 0.02 * 0.5 = 1% of what remains. Such steps shrink without
    // quite arriving, hence the kFadeDone threshold and the exact colours set after the loop.
    const float step = engine.GetTime().deltaTime * kFadeRate;
    currentTotalCashColor = engine::math::Lerp(currentTotalCashColor, rest, step);
    currentAddingCashColor = engine::math::Lerp(currentAddingCashColor, addingColorFadeTo, step);
    co_await engine::NextFrame();
  }
  currentAddingCashColor = addingColorFadeTo;
  currentTotalCashColor = Settings(engine).hudColor;
  addingKillCash = false;
}

}  // namespace game
