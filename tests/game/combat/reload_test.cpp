// Reloading (requested, automatic, abandoned by a switch) and refills at an ammo spot.
#include <vector>

#include "game/combat/ammo_spot.h"
#include "game/combat/combat_links.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/player_weapons.h"
#include "game/settings/game_settings.h"
#include "tests/game/combat/weapons_fixture.h"

namespace game {
namespace {

class ReloadTest : public WeaponsTest {
 protected:
  // Each shot is a separate press of one frame, so single-shot weapons fire every time. The 0.1 s
  // after the release outlasts the default fire rate of 0.05 s, so the next press is not held
  // back.
  void Fire(int shots) {
    for (int i = 0; i < shots; ++i) {
      Settings().input.SetFiring(true);
      Frames(1);
      Settings().input.SetFiring(false);
      Run(0.1);
    }
  }
};

TEST_F(ReloadTest, ARequestedReloadMovesBulletsAfterTheReloadTimeAndTellsTheOtherPeers) {
  auto* pistol =
      AddWeapon(kPrimarySection, {.fireType = FireType::Pistol, .clip = 30, .reserve = 100, .reloadTime = 1});
  Wire();
  Run(0.3);
  // A clip of 12 lacks 18 bullets, so the finished reload must leave 30 in the clip and 100 - 18 =
  // 82 in reserve.
  pistol->SetAmmunition(12, 100);
  Settings().input.RequestReload();
  Frames(1);
  EXPECT_TRUE(pistol->isReloading);
  EXPECT_EQ(weapons->links.calls.reloads, 1);
  Settings().input.RequestReload();  // dropped while reloading
  // With the frame of the request this makes about 0.92 s, just short of the reload time of 1 s.
  // The 0.2 s that follow carry it past the end.
  Run(0.9);
  EXPECT_EQ(pistol->BulletsLeft(), 12);
  Run(0.2);
  EXPECT_FALSE(pistol->isReloading);
  EXPECT_EQ(pistol->BulletsLeft(), 30);
  EXPECT_EQ(pistol->ReserveBulletsLeft(), 82);
  EXPECT_EQ(pistol->wSettings()->bulletsPerClip, 30);  // the display copies
  EXPECT_EQ(pistol->wSettings()->reserveBullets, 82);
  EXPECT_EQ(weapons->links.calls.reloads, 1);

  Settings().input.RequestReload();  // a full clip ignores it
  Frames(1);
  EXPECT_FALSE(pistol->isReloading);
  pistol->SetAmmunition(10, 0);
  Settings().input.RequestReload();  // and so does an empty reserve
  Frames(1);
  EXPECT_FALSE(pistol->isReloading);
  EXPECT_EQ(weapons->links.calls.reloads, 1);
}

TEST_F(ReloadTest, TheShotThatEmptiesTheClipReloadsAfterHalfASecondOnlyWithBulletsInReserve) {
  auto* pistol = AddWeapon(kPrimarySection, {.fireType = FireType::Pistol, .clip = 2, .reserve = 10, .reloadTime = 1});
  Wire();
  Run(0.3);
  // The second shot empties the clip. isReloading is set from that moment, but the other peers are
  // told only when the half second is over.
  Fire(2);
  EXPECT_TRUE(pistol->isReloading);
  EXPECT_EQ(weapons->links.calls.reloads, 0);  // still in the half second before it
  // Fire already let 0.1 s pass after the last shot, so this reaches about 0.55 s, just past the
  // wait.
  Run(0.45);
  EXPECT_EQ(weapons->links.calls.reloads, 1);
  Run(1.1);
  EXPECT_EQ(pistol->BulletsLeft(), 2);
  EXPECT_EQ(pistol->ReserveBulletsLeft(), 8);

  // One bullet and no reserve: the shot empties the clip, nothing can refill it, and a further
  // press must neither fire nor take the count below zero.
  pistol->SetAmmunition(1, 0);
  Fire(1);
  Run(2);
  EXPECT_FALSE(pistol->isReloading);
  EXPECT_EQ(pistol->BulletsLeft(), 0);
  Settings().input.SetFiring(true);
  Frames(1);
  EXPECT_EQ(pistol->BulletsLeft(), 0);
  EXPECT_FALSE(weapons->isFiring);
}

TEST_F(ReloadTest, ASwitchDuringAReloadAbandonsItAndTheCountsCarryOver) {
  auto* rifle = AddWeapon(kPrimarySection, {.clip = 30, .reserve = 100, .reloadTime = 1});
  AddWeapon(kSecondarySection, {.name = "Pistol", .fireType = FireType::Pistol});
  Wire();
  Run(0.3);
  rifle->SetAmmunition(5, 100);
  Settings().input.RequestReload();
  Frames(1);
  ASSERT_TRUE(rifle->isReloading);
  Run(0.5);
  Settings().input.RequestWeaponSwitch();  // to the pistol
  Frames(1);
  // Longer than the half second the reload still needed, so a reload that kept running behind the
  // pistol would have moved its bullets by now.
  Run(1.5);
  // Both requests fall before a single frame, and each one counts: from section 2 past 3 and round
  // to 1.
  Settings().input.RequestWeaponSwitch();
  Settings().input.RequestWeaponSwitch();  // past the empty special section, back to the rifle
  Frames(1);
  ASSERT_EQ(weapons->currentSelectedWeapon.Get(), rifle);
  EXPECT_FALSE(rifle->isReloading);
  EXPECT_EQ(rifle->BulletsLeft(), 5);
  EXPECT_EQ(rifle->ReserveBulletsLeft(), 100);
  Run(0.3);
  Settings().input.RequestReload();
  Frames(1);
  // Had the first half second been kept, 0.5 + 0.9 s would have finished the reload, so a clip
  // still at 5 proves the restart.
  Run(0.9);
  EXPECT_EQ(rifle->BulletsLeft(), 5);  // it started from the beginning
  Run(0.2);
  EXPECT_EQ(rifle->BulletsLeft(), 30);
}

// The fixture plays the part of the match's cash keeping: cash answers what the spot asks, and
// charges records the clock time of each paid refill, which lets tests count refills and measure
// the gaps between them. The inventory is wired and the rifle ready when a test begins.
class AmmoSpotTest : public WeaponsTest {
 protected:
  AmmoSpotTest() {
    rifle = AddWeapon(kPrimarySection, {.clip = 30, .reserve = 150});
    auto& links = engine.Get<CombatLinks>();
    links.cash = [this] { return cash; };
    links.chargeRefill = [this] {
      cash -= CombatLinks::kRefillPrice;
      charges.push_back(engine.GetTime().time);
    };
    spot = engine.CreateObject("AmmoSpot")->AddComponent<AmmoSpot>();
    // One unit from the soldier at the origin, which is inside the spot without being on its
    // centre.
    spot->GetTransform().SetPosition({1, 0, 0});
    Wire();
    Run(0.3);
  }
  int cash = 1000;
  std::vector<double> charges;
  FPSWeapon* rifle = nullptr;
  AmmoSpot* spot = nullptr;
};

TEST_F(AmmoSpotTest, ARefillTopsUpTheReserveForOneHundredAndAFullReserveCostsNothing) {
  rifle->SetAmmunition(30, 140);
  Settings().input.SetRefilling(true);
  Frames(1);
  EXPECT_TRUE(spot->isInside);
  EXPECT_TRUE(engine.Get<CombatLinks>().inAmmoSpot());
  EXPECT_EQ(rifle->ReserveBulletsLeft(), 150);
  EXPECT_EQ(cash, 900);
  // The refill control is still held, but the reserve is full again, so two more seconds must cost
  // nothing beyond the first 100.
  Run(2);
  EXPECT_EQ(cash, 900);
  EXPECT_EQ(charges.size(), 1u);
  EXPECT_FALSE(rifle->RefillAmmo());
}

TEST_F(AmmoSpotTest, PaidRefillsComeAtMostOncePerSecondAfterFailedTries) {
  Settings().input.SetRefilling(true);
  // The failed tries must not start the one-second wait. Otherwise the first paid refill below
  // could come up to a second late instead of within 0.05 s.
  Run(0.5);  // full reserve: every try fails
  EXPECT_TRUE(charges.empty());
  rifle->SetAmmunition(30, 90);
  const double start = engine.GetTime().time;
  // The 60 missing bullets take two refills. After the second the reserve is full, so the rest of
  // the three seconds adds no third charge.
  Run(3);
  ASSERT_EQ(charges.size(), 2u);
  EXPECT_LT(charges[0] - start, 0.05);
  EXPECT_GE(charges[1] - charges[0], 1.0 - 1e-6);
  EXPECT_EQ(rifle->ReserveBulletsLeft(), 150);
}

TEST_F(AmmoSpotTest, TooLittleCashTheSpotsCentreAndLeavingRefillNothing) {
  rifle->SetAmmunition(30, 60);
  // One short of the price. The control stays held and the reserve stays low through the whole
  // test, so after cash is restored only the soldier's position can prevent a refill.
  cash = 99;
  Settings().input.SetRefilling(true);
  Run(0.5);
  EXPECT_TRUE(charges.empty());
  cash = 1000;
  soldier->GetTransform().SetPosition({1, 0, 0});  // exactly on the centre counts as outside
  Frames(1);
  EXPECT_FALSE(spot->isInside);
  EXPECT_FALSE(engine.Get<CombatLinks>().inAmmoSpot());
  soldier->GetTransform().SetPosition({5, 0, 0});
  Run(0.5);
  EXPECT_TRUE(charges.empty());
  EXPECT_EQ(rifle->ReserveBulletsLeft(), 60);
}

TEST_F(AmmoSpotTest, TheSpotFollowsWhicheverObjectIsTheLocalSoldierNow) {
  Frames(1);
  ASSERT_TRUE(spot->isInside);
  soldier->SetTag("Untagged");  // no longer the local soldier
  Frames(1);
  EXPECT_FALSE(spot->isInside);
  // -1 marks that there is no local soldier to measure to, as opposed to one that is far away.
  EXPECT_EQ(spot->distance, -1);
  soldier->SetTag("Player");
  Frames(1);
  EXPECT_TRUE(spot->isInside);
  engine.Destroy(soldier);  // a death: the next soldier spawns elsewhere
  engine::GameObject* next = engine.CreateObject("Soldier");
  next->SetTag("Player");
  next->GetTransform().SetPosition({8, 0, 0});
  Frames(1);
  EXPECT_FALSE(spot->isInside);
  // Measured to the new soldier at x = 8 from the spot at x = 1.
  EXPECT_FLOAT_EQ(spot->distance, 7);
}

}  // namespace
}  // namespace game
