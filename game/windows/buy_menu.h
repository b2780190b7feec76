#pragma once
// The local player's weapon shop: a window with three sections (primary, secondary, special)
// listing the soldier template's weapons with their price and statistics. One weapon per section
// is bought with cash; a purchase is paid at once, reaches the living soldier a moment later (or
// the next soldier when none lives), and lasts until the soldier dies, when every section goes
// back to its default weapon. The round controller enables it exactly while the buy window is
// open; the cash economy on the same object charges the prices it names.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/math/types.h"
#include "game/combat/buy_menu_shop.h"
#include "game/match/cash_economy.h"
#include "game/match/room_companion.h"

namespace game {

enum class BuySection : int { Primary = 0, Secondary = 1, Special = 2 };

class BuyMenu : public engine::Behaviour<BuyMenu>, public RoomCompanion, public WeaponPrices {
 public:
  static constexpr std::string_view kTypeName = "BuyMenu";
  static constexpr int kWindowId = 0;
  static constexpr float kApplyDelay = 0.035f;
  static constexpr std::string_view kApplyMethod = "ApplySelectedWeapons";

  int lastSelectedWeapon = 0;  // the section (1, 2, 3) drawn when the choice is applied
  BuySection buySection = BuySection::Primary;
  engine::Ref<RoomController> rc;
  engine::Vec2 buyMenuScroll{0, 0};
  BuyShop shop;

  // --- interface ---
  // The chosen weapons to the local soldier, then section lastSelectedWeapon drawn; nothing
  // without a soldier.
  void ApplySelectedWeapons();
  // Every section back to its free default weapon, and the switch control back to primary.
  void ResetSelectedWeapons();
  int GetWeaponCost(int type) const override { return shop.GetWeaponCost(type); }
  // The click on "Buy" of entry `position` of section 1, 2 or 3: false, and nothing happens,
  // when the entry is already chosen or the cash does not cover its price.
  bool Buy(int section, int position);
  // The name of an entry's button ("Buy" or "Equipped" as shown): each entry's own control, so
  // that a press finds the weapon's button whatever the others show.
  static std::string ItemButtonName(std::string_view weapon) { return "Buy " + std::string(weapon); }

  // --- room companion ---
  void SetRoomController(RoomController& controller) override;
  RoomWindow Window() const override { return RoomWindow::Buy; }
  void LocalSoldierSpawned() override;
  void LocalSoldierDied() override { ResetSelectedWeapons(); }

  // --- engine hooks ---
  void Awake() override;
  void OnEnable() override;
  void OnGUI() override;
  void RegisterMethods(engine::MethodTable& t) override;
  std::string_view TypeName() const override { return kTypeName; }

 private:
  void BuildShop();
  void BuyMenuWindow();
  void ItemRow(int section);
  CashEconomy* Cash() const;
};

}  // namespace game
