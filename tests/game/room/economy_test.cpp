// The local player's cash and the buy menu in a room: what kills, a round win and refills do to
// the cash, the shop's order and prices, and purchases while alive, while dead and after a death.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "apps/skarnhold/match_trace.h"
#include "apps/skarnhold/trace.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/synth.h"
#include "engine/canvas/text.h"
#include "engine/core/engine.h"
#include "engine/gui/gui_types.h"
#include "game/combat/combat_links.h"
#include "game/combat/damage_network.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/player_network.h"
#include "game/combat/player_weapons.h"
#include "game/hud/room_ui.h"
#include "game/match/cash_economy.h"
#include "game/player/soldier_damage.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "game/windows/buy_menu.h"
#include "testing/match/room_fixture.h"

namespace game::testing {
namespace {

// One weapon of the buy window as drawn: its name, price text and button.
struct ShownItem {
  std::string name, price, button;
  // Stays false when no button follows the price, so an item drawn without one counts as not
  // buyable.
  bool canBuy = false;
  // Points into the peer's list of drawn controls, so it must be used before another frame is run.
  // Buy clicks it straight after reading the row for that reason.
  const engine::GuiDrawCommand* control = nullptr;
};

// The helpers take the peer as an argument and keep nothing between calls, so a test with two
// players can use them on either one. Cash and shop are looked up on the room controller's object
// and not on the soldier, which is why they can be used before a spawn.
class EconomyTest : public RoomFixture {
 protected:
  static CashEconomy& Cash(engine::Engine& peer) {
    auto* cash = Rc(peer).GetComponent<CashEconomy>();
    EXPECT_NE(cash, nullptr);
    return *cash;
  }
  static BuyMenu& Menu(engine::Engine& peer) {
    auto* menu = Rc(peer).GetComponent<BuyMenu>();
    EXPECT_NE(menu, nullptr);
    return *menu;
  }
  // Null while the player has no soldier, so InHand can be polled from before the spawn.
  static PlayerWeapons* Weapons(engine::Engine& peer) {
    engine::GameObject* soldier = Rc(peer).Life().ourPlayer().Get();
    return soldier != nullptr ? soldier->GetComponentInChildren<PlayerWeapons>(true) : nullptr;
  }
  // Gives "(none)" both without a soldier and with a soldier who shows no weapon, so a wait for a
  // weapon's name simply goes on in either case.
  static std::string InHand(engine::Engine& peer) {
    const PlayerWeapons* w = Weapons(peer);
    const auto shown = w != nullptr ? w->WeaponInHand() : std::nullopt;
    return shown ? shown->weaponName : "(none)";
  }
  // Pays for kills (head shots, or body hits) until the cash reaches at least `amount`, as the
  // kill flow would.
  static void Earn(engine::Engine& peer, int amount, int bodyPart = 0) {
    while (Cash(peer).GetCash() < amount) peer.Get<CombatLinks>().AddKillCash(bodyPart);
  }
  // Waits for the rifle and not just for the soldier, because the tests compare what is in hand
  // right after this returns.
  engine::Engine& Spawned(const std::string& name, const RoomSpec& spec = {}) {
    engine::Engine& peer = Join(name, spec);
    Rc(peer).PrepareRespawn(props::team::kA, true);
    EXPECT_TRUE(RunUntil([&] { return InHand(peer) == "Rifle"; }, 10));
    return peer;
  }
  // Opens the buy window on `section`'s tab and reads its row.
  std::vector<ShownItem> OpenShop(engine::Engine& peer, const std::string& section = "Primary") {
    // The key is tapped only while the window is closed, so calling this for one section after
    // another leaves the open window alone.
    if (!Rc(peer).Windows().IsOpen(RoomWindow::Buy)) TapKey(peer, engine::Key::B);
    Run(0.1);
    EXPECT_TRUE(Rc(peer).Windows().IsOpen(RoomWindow::Buy));
    // No tab is pressed for "Primary": it is taken to be the one already shown. A test that reads
    // both sections therefore has to ask for Primary first.
    if (section != "Primary") {
      Press(peer, section);
      Run(0.1);
    }
    // Scrolled to the bottom of the row, where the buttons are (the default skin's text is large).
    Menu(peer).buyMenuScroll.y = 1000;
    // The scroll offset only takes effect on the next drawing, and the row has to be read from
    // controls at their scrolled places for a click to land.
    Run(0.1);
    return Row(peer);
  }
  // Rebuilds the row from the flat list of drawn controls. A text such as "1500 $" marks an item,
  // the control just before it gives the name, and the next "Buy" or "Equipped" is its button. So
  // "Compact SMG", "1500 $", "Buy" in a row become one item.
  std::vector<ShownItem> Row(engine::Engine& peer) {
    std::vector<ShownItem> items;
    const std::vector<engine::GuiDrawCommand>& controls = match_.PeerOf(peer).Controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const engine::GuiDrawCommand& c = controls[i];
      const bool isPrice = c.text.size() > 2 && c.text.ends_with(" $");
      if (isPrice && i > 0) items.push_back({controls[i - 1].text, c.text, "", false, nullptr});
      // Only the first button after a price is taken, since control is set from then on. A button
      // drawn before any price belongs to no item and is passed over.
      if (!items.empty() && items.back().control == nullptr && (c.text == "Buy" || c.text == "Equipped")) {
        items.back().button = c.text;
        items.back().canBuy = c.enabled;
        items.back().control = &c;
      }
    }
    return items;
  }
  // Buys as a player would, through the drawn button, so the window must be able to open or be
  // open already. An ASSERT or FAIL in here leaves only this helper: the calling test runs on, and
  // its own checks follow.
  void Buy(engine::Engine& peer, const std::string& section, const std::string& weapon) {
    for (const ShownItem& item : OpenShop(peer, section))
      if (item.name == weapon) {
        // A disabled button is reported here by weapon name, before a click that would do nothing
        // and fail later on the cash.
        ASSERT_TRUE(item.canBuy) << weapon;
        ASSERT_TRUE(match_.PeerOf(peer).Click(*item.control)) << weapon;
        peer.Advance(2, kFrame);  // pointer down and up
        return;
      }
    FAIL() << weapon << " is not in the shop";
  }
};

TEST_F(EconomyTest, TheShopListsTheDefaultFirstAndFreeThenTheRestByCost) {
  engine::Engine& a = Join("Ann");
  TapKey(a, engine::Key::Tab);  // the scoreboard
  // Ten head shots at 150 make exactly 1500: just enough for the Compact SMG and too little for
  // the Scatter Gun at 1800. The assertion below guards that gap, on which the expected buttons
  // rest.
  Earn(a, 1500);
  const int cash = Cash(a).GetCash();
  ASSERT_LT(cash, 1800);
  struct Expected {
    const char* name;
    const char* price;
    const char* button;
    bool canBuy;
  };
  // A button is enabled when the cash covers the price and the weapon is not the chosen one. The
  // rifle costs 0 and is still disabled because it is equipped, while the SMG at 1500 is enabled
  // with a cash of exactly 1500.
  const std::vector<Expected> primary = {{"Rifle", "0 $", "Equipped", false},
                                         {"Compact SMG", "1500 $", "Buy", true},
                                         {"Scatter Gun", "1800 $", "Buy", false},
                                         {"Longshot", "3000 $", "Buy", false}};
  const std::vector<Expected> secondary = {{"Sidearm", "0 $", "Equipped", false},
                                           {"Heavy Revolver", "700 $", "Buy", true}};
  for (const auto& [section, expected] :
       {std::pair{std::string("Primary"), primary}, std::pair{std::string("Secondary"), secondary}}) {
    const std::vector<ShownItem> row = OpenShop(a, section);
    ASSERT_EQ(row.size(), expected.size()) << section;
    for (std::size_t i = 0; i < row.size(); ++i) {
      EXPECT_EQ(row[i].name, expected[i].name) << section << " " << i;
      EXPECT_EQ(row[i].price, expected[i].price) << section << " " << i;
      EXPECT_EQ(row[i].button, expected[i].button) << section << " " << i;
      EXPECT_EQ(row[i].canBuy, expected[i].canBuy) << section << " " << i;
    }
  }
  // The window shows what the template says and prices stay masked in memory.
  EXPECT_TRUE(Shows(a, "Fire Type: Pistol"));
  // The cost is that of the weapon chosen in the section, here the free default. A number that
  // names no section, such as 0 or 4, gives -1, which cannot be mistaken for a free weapon.
  EXPECT_EQ(Menu(a).GetWeaponCost(kPrimarySection), 0);
  EXPECT_EQ(Menu(a).GetWeaponCost(0), -1);
  EXPECT_EQ(Menu(a).GetWeaponCost(4), -1);
}

TEST_F(EconomyTest, APurchaseWhileAliveIsChargedClosesTheWindowAndIsDrawnAMomentLater) {
  engine::Engine& a = Spawned("Ann");
  // Five head shots make 750, so 50 is left after the purchase.
  Earn(a, 700);
  const int before = Cash(a).GetCash();
  Buy(a, "Secondary", "Heavy Revolver");
  EXPECT_EQ(Cash(a).GetCash(), before - 700);
  // Holds the size of the last change as text, without a sign: a charge of 700 reads the same as a
  // gain of 700 would.
  EXPECT_EQ(Cash(a).scoreToAddTmp, "700");
  EXPECT_FALSE(Rc(a).Windows().IsOpen(RoomWindow::Buy));
  // Not before 0.035 s have passed.
  EXPECT_NE(InHand(a), "Heavy Revolver");
  // Buy has already run two frames for the click; these 0.06 s alone are longer than the delay, so
  // the draw is due whatever those frames took.
  Run(0.06);
  EXPECT_EQ(InHand(a), "Heavy Revolver");
  // The switch control's count follows the section drawn, so its next tap goes on to special.
  EXPECT_EQ(Settings(a).input.switchWeaponIndex(), kSecondarySection);
  // Bought, the revolver is "Equipped" and cannot be bought again.
  const std::vector<ShownItem> row = OpenShop(a, "Secondary");
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(row[1].button, "Equipped");
  EXPECT_FALSE(row[1].canBuy);
  // Goes past the disabled button straight to the menu, which has to refuse a second purchase
  // itself. Index 1 is the revolver's place in the row.
  EXPECT_FALSE(Menu(a).Buy(kSecondarySection, 1));
}

TEST_F(EconomyTest, EveryCashChangeAndPurchaseIsTracedWithItsReasonAndTheBalance) {
  engine::Engine& a = Spawned("Ann");
  // Declared in this order so that they are destroyed in reverse: the stream has to outlive the
  // writer, and the writer the trace. The trace starts after the spawn, so the lines begin with
  // the first kill.
  std::ostringstream out;
  skarnhold::TraceWriter writer(&out);
  skarnhold::MatchTrace trace(a, writer);
  CombatLinks& links = a.Get<CombatLinks>();
  for (int bodyPart : {0, 0, 0, 0, 2}) links.AddKillCash(bodyPart);  // 4 x 150 + 100
  links.AddKillCash(-35);  // a fall pays nothing, and is no change
  Buy(a, "Secondary", "Heavy Revolver");
  links.AddKillCash(1);
  links.ChargeRefill();
  links.ChargeRefill();  // nothing left to pay with
  Run(0.1);
  std::string lines;
  std::istringstream in(out.str());
  // Cuts each line down to the part from "type" on, so the comparison does not depend on what the
  // writer puts in front. A line without that key would throw here, as substr cannot start at
  // npos.
  for (std::string line; std::getline(in, line);) lines += line.substr(line.find(R"("type")")) + "\n";
  // A purchase leaves two lines, the charge with its new balance first and the item after it. The
  // fall and the second refill change no cash and leave none. The balance runs 600, 700, 0, 100
  // and back to 0.
  EXPECT_EQ(lines, R"("type":"cash","amount":150,"reason":"headshot kill","balance":150})"
                   "\n"
                   R"("type":"cash","amount":150,"reason":"headshot kill","balance":300})"
                   "\n"
                   R"("type":"cash","amount":150,"reason":"headshot kill","balance":450})"
                   "\n"
                   R"("type":"cash","amount":150,"reason":"headshot kill","balance":600})"
                   "\n"
                   R"("type":"cash","amount":100,"reason":"kill","balance":700})"
                   "\n"
                   R"("type":"cash","amount":-700,"reason":"purchase","balance":0})"
                   "\n"
                   R"("type":"purchase","item":"Heavy Revolver","price":700,"section":2})"
                   "\n"
                   R"("type":"cash","amount":100,"reason":"kill","balance":100})"
                   "\n"
                   R"("type":"cash","amount":-100,"reason":"refill","balance":0})"
                   "\n");
}

TEST_F(EconomyTest, APurchaseWithoutASoldierIsChargedAtOnceAndAppliedAtTheNextSpawn) {
  engine::Engine& a = Join("Ann");
  TapKey(a, engine::Key::Tab);
  Earn(a, 1500);
  const int before = Cash(a).GetCash();
  // Only the shop's choice can hold the weapon now, as there is no soldier to give it to. The
  // spawn below has to pick it up from there.
  Buy(a, "Primary", "Compact SMG");
  EXPECT_EQ(Cash(a).GetCash(), before - 1500);
  Rc(a).PrepareRespawn(props::team::kA, true);
  ASSERT_TRUE(RunUntil([&] { return InHand(a) == "Compact SMG"; }, 10));
  const PlayerWeapons* weapons = Weapons(a);
  ASSERT_NE(weapons, nullptr);
  EXPECT_EQ(weapons->selectedPrimary, 1);  // the soldier's own list keeps the template's order
}

TEST_F(EconomyTest, ADeathPutsEverySectionBackToItsDefault) {
  engine::Engine& a = Spawned("Ann");
  // Enough for the SMG and the revolver together, 1500 + 700. Fifteen head shots make 2250, so 50
  // is left over after both.
  Earn(a, 2200);
  Buy(a, "Primary", "Compact SMG");
  // The weapon is drawn a moment after the purchase, so each one is given time to appear before
  // the next is bought.
  Run(0.1);
  Buy(a, "Secondary", "Heavy Revolver");
  Run(0.1);
  ASSERT_EQ(InHand(a), "Heavy Revolver");
  // A second primary in the same life costs its full price again.
  Earn(a, 1800);
  // Twelve more head shots on top of the 50 make 1850, and the Scatter Gun takes it back to 50.
  // The SMG bought earlier in this life gives no discount.
  const int before = Cash(a).GetCash();
  Buy(a, "Primary", "Scatter Gun");
  EXPECT_EQ(Cash(a).GetCash(), before - 1800);
  Run(0.1);

  // Asked for right before the death, with no frame in between, so that the index has to come back
  // to primary even with a switch just requested.
  Settings(a).input.RequestWeaponSwitch();
  // The same call serves both uses: a team with true for a choice of team, the player's negated
  // actor number with false for a death.
  Rc(a).PrepareRespawn(-Net(a).LocalActor(), false);  // the soldier died
  EXPECT_EQ(Settings(a).input.switchWeaponIndex(), kPrimarySection);
  const int cash = Cash(a).GetCash();
  for (const std::string section : {"Primary", "Secondary"}) {
    const std::vector<ShownItem> row = OpenShop(a, section);
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row[0].button, "Equipped") << section;
    // The word on the button follows the choice and not the cash: with only 50 left these still
    // read "Buy", though they could not be pressed.
    for (std::size_t i = 1; i < row.size(); ++i) EXPECT_EQ(row[i].button, "Buy") << section << " " << row[i].name;
  }
  EXPECT_EQ(Cash(a).GetCash(), cash);  // nothing refunded
  EXPECT_EQ(Menu(a).GetWeaponCost(kPrimarySection), 0);
}

TEST_F(EconomyTest, TheWindowOpensWithinThePurchaseTimeAndOnceOpenStillBuysAfterIt) {
  engine::Engine& a = Spawned("Ann");
  // Body kills pay 100 each, so fourteen of them make exactly 1400 and the revolver leaves the 700
  // checked below.
  Earn(a, 1400, 1);
  // Has to come before the wait. Buy then finds the window open and does not tap the key, which no
  // longer opens it once the time has run out.
  OpenShop(a);
  ASSERT_TRUE(RunUntil([&] { return Rc(a).Life().timeToPurchase() == 0; }, 40));
  Buy(a, "Secondary", "Heavy Revolver");
  EXPECT_EQ(Cash(a).GetCash(), 700);
  EXPECT_FALSE(Rc(a).Windows().IsOpen(RoomWindow::Buy));
  // Closed, it no longer opens while the soldier lives.
  TapKey(a, engine::Key::B);
  EXPECT_FALSE(Rc(a).Windows().IsOpen(RoomWindow::Buy));
}

TEST_F(EconomyTest, ASoldierMarkedKilledIsNoLivingSoldier) {
  engine::Engine& a = Spawned("Ann");
  Earn(a, 700, 1);
  auto* damage = Rc(a).Life().ourPlayer().Get()->GetComponent<SoldierDamage>();
  ASSERT_NE(damage, nullptr);
  // Only the flag is set and the soldier's object stays, so this shows that the shop goes by the
  // flag and not by whether a soldier exists.
  damage->playerKilled = true;
  Buy(a, "Secondary", "Heavy Revolver");
  EXPECT_EQ(Cash(a).GetCash(), 0);  // charged at once
  // Well past the draw delay of a living soldier, so a weapon that was going to be drawn would be
  // in hand by now.
  Run(0.2);
  EXPECT_EQ(InHand(a), "Rifle");  // nothing drawn on the dead soldier
  EXPECT_EQ(Menu(a).lastSelectedWeapon, kPrimarySection);
}

TEST_F(EconomyTest, CashEqualToThePriceBuysAndLeavesNothing) {
  engine::Engine& a = Spawned("Ann");
  CashEconomy& cash = Cash(a);
  // Body kills land exactly on the price; head shots would go from 600 to 750 and miss the case of
  // equal cash.
  Earn(a, 700, 1);  // seven body kills
  ASSERT_EQ(cash.GetCash(), 700);
  Buy(a, "Secondary", "Heavy Revolver");
  EXPECT_EQ(cash.GetCash(), 0);
  EXPECT_GT(cash.HeldCash() - cash.GetCash(), 0);  // held masked (the run's mask is positive)
}

TEST_F(EconomyTest, AKillPaysTheKillerOnlyAndTheVictimsShopGoesBackToItsDefaults) {
  engine::Engine& a = Join("Ann");
  engine::Engine& b = Join("Ben");
  const std::int32_t ann = Net(a).LocalActor(), ben = Net(b).LocalActor();
  Rc(a).PrepareRespawn(props::team::kA, true);
  Rc(b).PrepareRespawn(props::team::kB, true);
  // Each peer needs its own copy of the other's soldier, because Ben's hits are applied to the
  // copy of Ann on his side. Both rifles must be out as well before anything is bought or fired.
  ASSERT_TRUE(RunUntil(
      [&] {
        return SoldierOfActor(a, ben) != nullptr && SoldierOfActor(b, ann) != nullptr && InHand(a) == "Rifle" &&
               InHand(b) == "Rifle";
      },
      10));
  // A known health for both, so that the three head hits below are sure to kill.
  for (std::int32_t actor : {ann, ben}) SetPlayerInt(a, actor, props::kPlayerHP, 100);
  Earn(a, 700, 1);
  Buy(a, "Secondary", "Heavy Revolver");
  // Makes sure there is a choice to lose: without it, the 0 at the end would hold even if the
  // death reset nothing.
  ASSERT_EQ(Menu(a).shop.Chosen(kSecondarySection), 1);
  // Ben's stream names the rifle in his hands, so the master accepts his hits.
  const PlayerWeapons* bensWeapons = Weapons(b);
  ASSERT_NE(bensWeapons, nullptr);
  auto* stream = bensWeapons->GetComponentInParent<PlayerNetwork>();
  ASSERT_NE(stream, nullptr);
  stream->currentWeaponIndex = bensWeapons->globalWeaponIndex;
  // Gives the weapon index time to travel before the first hit is judged by it.
  Run(0.3);
  DamageNetwork* target = SoldierOfActor(b, ann);
  ASSERT_NE(target, nullptr);
  for (int shot = 0; shot < 3; ++shot) target->ApplyDamage({0, 0, 0});  // rifle, head
  Run(0.5);
  ASSERT_EQ(PlayerInt(a, ann, props::kDeaths), 1);
  // The single head shot kill pays 150, so the body part of the hit has come through to the
  // killer's own cash.
  EXPECT_EQ(Cash(b).GetCash(), 150);
  EXPECT_EQ(Cash(b).scoreToAddTmp, "150");
  EXPECT_EQ(Cash(a).GetCash(), 0);  // the victim's cash is kept as it was
  EXPECT_EQ(Menu(a).shop.Chosen(kSecondarySection), 0);
}

TEST_F(EconomyTest, KillsPayTheKillerByTheLastHitAndAFallPaysNobody) {
  engine::Engine& a = Join("Ann");
  engine::Engine& b = Join("Ben");
  const engine::Color rest = Settings(a).hudColor;
  CashEconomy& cash = Cash(a);
  EXPECT_EQ(cash.GetCash(), 0);
  EXPECT_EQ(cash.currentTotalCashColor, rest);

  struct Case {
    int bodyPart;
    int gain;
    const char* text;
  };
  // Order matters here. The fall, -35, pays nothing and leaves the text untouched, so the "100"
  // expected for it is the one left by the case before. Part 0 is the head; the other parts pay
  // 100, including -1.
  const Case cases[] = {{0, 150, "150"}, {1, 100, "100"}, {2, 100, "100"}, {-1, 100, "100"}, {-35, 0, "100"}};
  for (const Case& c : cases) {
    const int before = cash.GetCash();
    a.Get<CombatLinks>().AddKillCash(c.bodyPart);
    EXPECT_EQ(cash.GetCash() - before, c.gain) << c.bodyPart;
    EXPECT_EQ(cash.scoreToAddTmp, c.text) << c.bodyPart;
  }
  EXPECT_EQ(Cash(b).GetCash(), 0);  // cash lives on its own peer only
  EXPECT_EQ(cash.currentAddingCashColor, cash.addingColor);
  EXPECT_TRUE(cash.addingKillCash);

  // The fade runs once however many changes arrive, and ends at rest after about 500 frames.
  Run(4);
  ASSERT_TRUE(cash.addingKillCash);
  a.Get<CombatLinks>().AddKillCash(0);
  EXPECT_EQ(cash.currentTotalCashColor, cash.addingColor);  // flashed again, same routine
  // Counted from the first payments, the second comes at 4 s, the flag is still set at 10 s and
  // has to be clear by 16 s.
  Run(6);
  EXPECT_TRUE(cash.addingKillCash);
  Run(6);
  EXPECT_FALSE(cash.addingKillCash);
  EXPECT_EQ(cash.currentTotalCashColor, rest);
  EXPECT_EQ(cash.currentAddingCashColor.a, 0.0f);
}

TEST_F(EconomyTest, TheHudShowsTheCashAndTheWeaponInHand) {
  engine::Engine& a = Spawned("Ann");
  // One head shot from an empty balance, so the total and the last change both read 150.
  a.Get<CombatLinks>().AddKillCash(0);
  Run(0.1);
  const RoomUI* hud = Rc(a).GetComponent<RoomUI>();
  ASSERT_NE(hud, nullptr);
  const engine::Text* cash = hud->Elements().cashText.Get();
  const engine::Text* adding = hud->Elements().addMoreCashText.Get();
  const engine::Text* weapon = hud->Elements().weaponAndAmmoText.Get();
  ASSERT_TRUE(cash != nullptr && adding != nullptr && weapon != nullptr);
  // Searched for and not compared whole, so the wording and markup around the number can change
  // without breaking the test.
  EXPECT_NE(cash->text.find("150"), std::string::npos) << cash->text;
  EXPECT_NE(adding->text.find("150"), std::string::npos) << adding->text;
  const PlayerWeapons* weapons = Weapons(a);
  ASSERT_NE(weapons, nullptr);
  const FPSWeapon* inHand = weapons->currentSelectedWeapon.Get();
  ASSERT_NE(inHand, nullptr);
  EXPECT_NE(weapon->text.find("Rifle"), std::string::npos) << weapon->text;
  EXPECT_NE(weapon->text.find(std::to_string(inHand->BulletsLeft())), std::string::npos) << weapon->text;
}

TEST_F(EconomyTest, ARefillCostsAHundredWithItsSoundOnlyWhenTheCashCoversIt) {
  engine::Engine& a = Join("Ann");
  CashEconomy& cash = Cash(a);
  const engine::AudioSource* source = cash.GetComponent<engine::AudioSource>();
  ASSERT_NE(source, nullptr);
  // The room peers of the harness carry no content sounds: the two made here stand in.
  for (const std::string& name : {cash.buySound, cash.cashRegisterSound})
    a.Get<engine::AudioSystem>().Clips().Add(engine::synth::Tone(name, 660, 0.2f));
  // Pays exactly the 100 a refill costs, so this also covers the case of cash equal to the charge.
  a.Get<CombatLinks>().AddKillCash(1);
  a.Get<CombatLinks>().ChargeRefill();
  EXPECT_EQ(cash.GetCash(), 0);
  EXPECT_EQ(cash.scoreToAddTmp, "100");
  ASSERT_NE(source->clip, nullptr);
  EXPECT_EQ(source->clip->Name(), cash.buySound);
  EXPECT_TRUE(source->IsPlaying());
  // The tone lasts 0.2 s. It has to end here, or the check for silence after the refused refill
  // would hear the first one.
  Run(1);
  ASSERT_FALSE(source->IsPlaying());
  // With less than 100 nothing is charged or heard; the text empties and the payment flashes.
  a.Get<CombatLinks>().AddKillCash(-35);
  // A -1 in place of a section asks for the refill's charge.
  cash.SubstractCash(-1);
  EXPECT_EQ(cash.GetCash(), 0);
  EXPECT_EQ(cash.scoreToAddTmp, "");
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(cash.currentTotalCashColor, cash.substractingColor);
  // A price the cash does not cover is refused too, whoever asks.
  a.Get<CombatLinks>().AddKillCash(1);
  // Sets the choice without paying, so the charge that follows looks up the SMG's 1500 against a
  // cash of 100 and is refused.
  ASSERT_TRUE(Menu(a).shop.Choose(kPrimarySection, 1));
  cash.SubstractCash(kPrimarySection);
  EXPECT_EQ(cash.GetCash(), 100);
  EXPECT_EQ(cash.scoreToAddTmp, "");
}

TEST_F(EconomyTest, TheFfaWinnerIsPaidFiveHundredAMomentAfterTheRoundEnds) {
  RoomSpec ffa;
  ffa.mode = "FFA";
  engine::Engine& a = Join("Ann", ffa);
  engine::Engine& b = Join("Ben", ffa);
  // Ends the round without a winning team and names Ben's actor number as the winner.
  Rc(a).ResetGameStatus(props::status::kNoTeamWinner, Net(b).LocalActor());
  ASSERT_TRUE(RunUntil([&] { return !Rc(b).Round().Running(); }, 2));
  EXPECT_EQ(Cash(b).GetCash(), 0);
  // The two runs bracket the delay: nothing is paid yet after 0.2 s, and all 500 are there after
  // 0.5 s.
  Run(0.2);
  EXPECT_EQ(Cash(b).GetCash(), 0);
  Run(0.3);
  EXPECT_EQ(Cash(b).GetCash(), 500);
  EXPECT_EQ(Cash(b).scoreToAddTmp, "500");
  EXPECT_EQ(Cash(a).GetCash(), 0);
}

TEST_F(EconomyTest, CashLastsThroughRounds) {
  engine::Engine& a = Join("Ann");
  a.Get<CombatLinks>().AddKillCash(0);
  // Actor 0 names no winner, so no prize is added and the 150 must come through unchanged. Each
  // status is waited for, so that the round really stops before it starts again.
  Rc(a).ResetGameStatus(props::status::kNoTeamWinner, 0);
  ASSERT_TRUE(RunUntil([&] { return !Rc(a).Round().Running(); }, 2));
  Rc(a).ResetGameStatus(props::status::kRunning, 0);
  ASSERT_TRUE(RunUntil([&] { return Rc(a).Round().Running(); }, 2));
  EXPECT_EQ(Cash(a).GetCash(), 150);
}

}  // namespace
}  // namespace game::testing
