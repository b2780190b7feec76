#pragma once
// The local player's cash: it exists only on the player's own peer (it is neither a room nor a
// player property) and lasts for the stay in the room. Kills and an FFA round win pay into it;
// weapon purchases and ammunition refills at a buy spot take from it. It drives the HUD's cash
// display: the last change as a text, and the colours of the change and of the amount, which
// flash on every change and fade back.
//
// A component on the round controller's object. It fills the combat links' cash seams while it
// lives, so the kill flow, the buy spots and the buy menu reach it without knowing the room.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/math/types.h"
#include "game/hud/hud_sources.h"
#include "game/settings/masked.h"

namespace engine {
class AudioSource;
}

namespace game {

// The prices the shop on the same object charges per section (1, 2, 3); -1 for any other.
class WeaponPrices {
 public:
  virtual ~WeaponPrices() = default;
  virtual int GetWeaponCost(int type) const = 0;
};

class CashEconomy : public engine::Behaviour<CashEconomy>, public CashSource {
 public:
  static constexpr std::string_view kTypeName = "CashEconomy";
  std::string_view TypeName() const override { return kTypeName; }

  static constexpr float kRoundWinDelay = 0.35f;
  static constexpr float kFadeRate = 0.5f;  // of the remaining difference per second
  static constexpr float kFadeDone = 0.01f;
  static constexpr std::string_view kCashFade = "CashFade";
  static constexpr std::string_view kRoundWinPayment = "AddCashDelayed";

  // --- template fields ---
  std::string buySound;  // an ammunition refill
  std::string cashRegisterSound;  // a weapon purchase
  engine::Color addingColor{0, 1, 0, 0.75f};
  engine::Color substractingColor{1, 0.71f, 0.109f, 0.75f};

  // --- state the HUD reads ---
  std::string scoreToAddTmp = "+ 100";
  engine::Color currentAddingCashColor{0, 0, 0, 0};
  engine::Color currentTotalCashColor{1, 1, 1, 1};
  engine::Color addingColorFadeTo{0, 0, 0, 0};
  bool addingKillCash = false;  // the cash fade runs

  // --- interface ---
  // A kill's body part (0 head, 1 torso, 2 limbs) or kRoundWin; below -1 pays nothing.
  void AddKillCash(int bodyPart);
  // The round-win payment: kRoundWinDelay seconds from now, AddKillCash(kRoundWin).
  void AddCashDelayed();
  // kRefill: 100 when the cash covers it, with the refill sound. A section (1, 2, 3): the shop's
  // price of its chosen weapon when the cash covers it, with the till's sound. Either way the
  // change text empties unless something is charged, and the payment colour flashes.
  void SubstractCash(int type);
  int GetCash() const { return totalCash_.Get(); }
  CashReadout Cash() const override;
  // The amount as it sits in memory (masked).
  int HeldCash() const { return totalCash_.Held(); }

  void Awake() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Routine RoundWinPayment();
  engine::Routine CashFade();
  void Flash(const engine::Color& color);
  void PlaySound(const std::string& clip);
  // Tells the match's observers of a change of the cash by `amount`.
  void Report(int amount, std::string_view reason) const;
  int Price(int type) const;

  Masked totalCash_{0, 0};
  engine::Ref<engine::AudioSource> audioSource_;
};

}  // namespace game
