// The weapon shop's stock and choice, and how the choice reaches a soldier's inventory.
#include "game/combat/buy_menu_shop.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/player_weapons.h"
#include "game/settings/game_settings.h"
#include "tests/game/combat/weapons_fixture.h"

namespace game {
namespace {

// Sets the raw cost from the template. What the shop charges is Price(), which Build can make
// different: a default or a negative cost ends up at 0.
ShopWeapon Weapon(std::string name, int cost) {
  ShopWeapon w;
  w.name = std::move(name);
  w.stats.weaponCost = cost;
  return w;
}

std::vector<std::string> Names(const std::vector<ShopWeapon>& list) {
  std::vector<std::string> names;
  names.reserve(list.size());
  for (const ShopWeapon& w : list) names.push_back(w.name);
  return names;
}

TEST(BuyShop, TheDefaultLeadsFreeAndTheRestFollowByCostWithFreeOnesAtNoCharge) {
  BuyShop shop;
  constexpr int kMask = 4321;
  std::array<TemplateSection, 3> sections;
  // The template's default is the dearest entry; it still leads, and costs nothing.
  sections[0] = {{Weapon("A", 900), Weapon("B", 300), Weapon("Dear", 5000), Weapon("Free", -20)}, 2};
  sections[1] = {{Weapon("P", 0), Weapon("Q", 700)}, 9};  // a default outside the list: the first
  sections[2] = {{}, 0};
  shop.Build(sections, kMask);

  // Dear has index 2 in the template and is moved to the front. The others are sorted by raw cost:
  // -20, 300, 900.
  EXPECT_EQ(Names(shop.Section(kPrimarySection)), (std::vector<std::string>{"Dear", "Free", "B", "A"}));
  std::vector<int> prices;
  prices.reserve(shop.Section(kPrimarySection).size());
  for (const ShopWeapon& w : shop.Section(kPrimarySection)) prices.push_back(w.Price());
  EXPECT_EQ(prices, (std::vector<int>{0, 0, 300, 900}));
  // The price is held with the mask added, here 300 + 4321 = 4621, while Price() above gave 300
  // for the same entry. Code that needs the amount must go through Price().
  EXPECT_EQ(shop.Section(kPrimarySection)[2].obfuscatedPrice.Held(), 300 + kMask);
  EXPECT_EQ(Names(shop.Section(kSecondarySection)), (std::vector<std::string>{"P", "Q"}));

  struct Case {
    int section, position;
    bool chosen;
    int cost;
  };
  // The cases run in order on one shop, so each depends on those before it. Position 3 is A at
  // 900; positions 4 and -1 are refused and leave that choice standing, so the cost stays 900. An
  // empty section, or a number that is no section, has no choice and answers -1.
  const Case cases[] = {{kPrimarySection, 3, true, 900},
                        {kPrimarySection, 4, false, 900},
                        {kPrimarySection, -1, false, 900},
                        {kSecondarySection, 1, true, 700},
                        {kSpecialSection, 0, false, -1},
                        {0, 0, false, -1},
                        {4, 0, false, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(shop.Choose(c.section, c.position), c.chosen) << c.section << "/" << c.position;
    EXPECT_EQ(shop.GetWeaponCost(c.section), c.cost) << c.section << "/" << c.position;
  }
  // Reset goes back to the leading entry of each section, which is free, so the costs drop from
  // 900 and 700 to 0.
  shop.Reset();
  EXPECT_EQ(shop.GetWeaponCost(kPrimarySection), 0);
  EXPECT_EQ(shop.GetWeaponCost(kSecondarySection), 0);
}

class ShopOnSoldierTest : public WeaponsTest {
 protected:
  // The order of the AddWeapon calls gives each weapon its index within its section, so Rifle is 0
  // and SMG is 1. The shop's lists are matched to the soldier by name; Axe is on sale but the
  // soldier carries none.
  ShopOnSoldierTest() {
    rifle = AddWeapon(kPrimarySection, {.name = "Rifle"});
    smg = AddWeapon(kPrimarySection, {.name = "SMG"});
    pistol = AddWeapon(kSecondarySection, {.name = "Pistol", .fireType = FireType::Pistol});
    revolver = AddWeapon(kSecondarySection, {.name = "Revolver", .fireType = FireType::Pistol});
    knife = AddWeapon(kSpecialSection, {.name = "Knife", .fireType = FireType::Knife});
    std::array<TemplateSection, 3> sections;
    sections[0] = {{Weapon("Rifle", 0), Weapon("SMG", 1500)}, 0};
    sections[1] = {{Weapon("Pistol", 0), Weapon("Revolver", 700)}, 0};
    sections[2] = {{Weapon("Knife", 0), Weapon("Axe", 100)}, 0};
    shop.Build(sections, 0);
  }
  FPSWeapon* InHand() const { return weapons->currentSelectedWeapon.Get(); }
  void Tap() {
    // The request only takes effect when a frame runs, so a tap is the request and one frame
    // together.
    Settings().input.RequestWeaponSwitch();
    Frames(1);
  }
  BuyShop shop;
  FPSWeapon *rifle, *smg, *pistol, *revolver, *knife;
};

TEST_F(ShopOnSoldierTest, TheChoiceReachesTheSoldierByNameAndTheSwitchCycleGoesOnFromTheDrawnSection) {
  Wire();
  ASSERT_EQ(InHand(), rifle);
  ASSERT_EQ(Settings().input.switchWeaponIndex(), kPrimarySection);
  ASSERT_TRUE(shop.Choose(kSecondarySection, 1));
  ASSERT_TRUE(shop.Choose(kSpecialSection, 1));  // a weapon this soldier lacks
  // Set to a known index first, so that the check after ApplyTo can tell a kept selection from a
  // changed one.
  weapons->selectedSpecial = 0;
  // Each section's chosen name is looked up among the soldier's weapons: the untouched primary
  // choice is Rifle at 0, Revolver is found at 1, and Axe is not found, so the special selection
  // is left alone.
  shop.ApplyTo(*weapons);
  EXPECT_EQ(weapons->selectedPrimary, 0);
  EXPECT_EQ(weapons->selectedSecondary, 1);
  EXPECT_EQ(weapons->selectedSpecial, 0);  // kept
  // The section is drawn directly and not by a tap, while the input's switch index stood at
  // primary. Drawing must bring that index along; otherwise the first tap below would only move to
  // the secondary already in hand.
  weapons->DrawSection(kSecondarySection);
  EXPECT_EQ(InHand(), revolver);
  const auto shown = weapons->WeaponInHand();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->weaponName, "Revolver");
  EXPECT_EQ(shown->bulletsPerClip, revolver->BulletsLeft());
  EXPECT_EQ(shown->reserveBullets, revolver->ReserveBulletsLeft());
  // One tap: special; one more: primary. No tap is lost on the section already in hand.
  Tap();
  EXPECT_EQ(InHand(), knife);
  Tap();
  EXPECT_EQ(InHand(), rifle);
}

TEST_F(ShopOnSoldierTest, TheLastEntryOfTheSameNameWins) {
  // The soldier's primaries are now Rifle 0, SMG 1 and SMG 2, so the name SMG fits two of them and
  // the selection must end on index 2.
  FPSWeapon* second = AddWeapon(kPrimarySection, {.name = "SMG"});
  Wire();
  ASSERT_TRUE(shop.Choose(kPrimarySection, 1));
  shop.ApplyTo(*weapons);
  EXPECT_EQ(weapons->selectedPrimary, 2);
  weapons->DrawSection(kPrimarySection);
  EXPECT_EQ(InHand(), second);
}

}  // namespace
}  // namespace game
