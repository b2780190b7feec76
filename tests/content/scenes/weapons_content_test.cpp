// The soldier's weapons as the content gives them: the sections and defaults, unique display
// names, the sniper's scope picture, sounds that exist, and a rifle that fires from the template.
#include <set>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/render/mesh_renderer.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/player_weapons.h"
#include "game/combat/reload_sound.h"
#include "game/settings/game_settings.h"
#include "testing/match/installed_game.h"

namespace content {
namespace {

using game::testing::InstalledGame;

using game::FireType;

// Gives each test a newly placed soldier at the origin, with no rotation, and the PlayerWeapons
// found on it. Both pointers are asserted in SetUp, and GoogleTest skips the test body after a
// fatal failure there, so the tests use `weapons` without checking it again.
class SoldierWeapons : public InstalledGame {
 protected:
  void SetUp() override {
    // The base set-up goes first because the next line already needs engine_, which this class
    // does not set itself.
    InstalledGame::SetUp();
    soldier = engine_->Instantiate("Soldier", {0, 0, 0}, {1, 0, 0, 0});
    ASSERT_NE(soldier, nullptr);
    weapons = soldier->GetComponentInChildren<game::PlayerWeapons>(true);
    ASSERT_NE(weapons, nullptr);
  }
  engine::GameObject* soldier = nullptr;
  game::PlayerWeapons* weapons = nullptr;
};

TEST_F(SoldierWeapons, TheSectionsHoldTheDefaultsAndTheShopsWeaponsUnderUniqueNames) {
  ASSERT_GE(weapons->primaryWeapons.size(), 3u);
  ASSERT_GE(weapons->secondaryWeapons.size(), 2u);
  ASSERT_GE(weapons->specialWeapons.size(), 1u);
  // selectedPrimary is a position within primaryWeapons alone, and the other two selections index
  // their own lists in the same way. The loop further down numbers the weapons with one index up
  // to TotalCount() instead.
  const auto& rifle = weapons->primaryWeapons[static_cast<std::size_t>(weapons->selectedPrimary)];
  EXPECT_EQ(rifle.fireType, FireType::MachineGun);
  // A default weapon must not cost anything; zero and negative costs both pass.
  EXPECT_LE(rifle.weaponCost, 0);
  const auto& pistol = weapons->secondaryWeapons[static_cast<std::size_t>(weapons->selectedSecondary)];
  EXPECT_EQ(pistol.fireType, FireType::Pistol);
  EXPECT_LE(pistol.weaponCost, 0);
  EXPECT_EQ(weapons->specialWeapons[static_cast<std::size_t>(weapons->selectedSpecial)].fireType, FireType::Knife);

  std::set<FireType> primaryTypes;
  for (const auto& entry : weapons->primaryWeapons) primaryTypes.insert(entry.fireType);
  EXPECT_TRUE(primaryTypes.count(FireType::Shotgun));
  // Remembers that a scoped sniper rifle came by. Without it the scope picture check would pass
  // unnoticed if no weapon met its condition.
  bool scoped = false;
  std::set<std::string> names;
  auto& clips = engine_->Get<engine::AudioSystem>().Clips();
  for (int i = 0; i < weapons->TotalCount(); ++i) {
    const game::WeaponSet* found = weapons->WeaponAt(i);
    ASSERT_NE(found, nullptr);
    const game::WeaponSet& entry = *found;
    // Fatal, unlike most checks in this loop, because both pointers are followed right below.
    ASSERT_TRUE(entry.firstPersonWeapon && entry.thirdPersonWeapon) << i;
    const std::string& name = entry.firstPersonWeapon->Object().Name();
    // insert() reports false when the name is already in the set, so the later weapon of a pair is
    // the one named. The loop then goes on and can report further clashes.
    EXPECT_TRUE(names.insert(name).second) << "two weapons are called " << name;
    EXPECT_EQ(entry.thirdPersonWeapon->Object().Name(), name);
    EXPECT_GT(entry.fireRate, 0) << name;
    // Damage may not rise from head to torso to limbs; equal values are allowed.
    EXPECT_GE(entry.headDamage, entry.torsoDamage) << name;
    EXPECT_GE(entry.torsoDamage, entry.limbsDamage) << name;
    // Goes through pointers to the two lists, so neither is copied. A list without clips passes,
    // as there is nothing to look up.
    for (const auto* list : {&entry.fireSound, &entry.takeInSound})
      for (const std::string& clip : *list) EXPECT_NE(clips.Find(clip), nullptr) << name << ": " << clip;
    const auto* reload = entry.firstPersonWeapon->GetComponent<game::ReloadSound>();
    ASSERT_NE(reload, nullptr) << name;
    for (const auto& step : reload->reloadSounds)
      EXPECT_NE(clips.Find(step.clip), nullptr) << name << ": " << step.clip;
    if (entry.fireType == FireType::SniperRifle && entry.aimType == game::AimType::CameraOnly) {
      scoped = true;
      EXPECT_NE(content_->FindSprite(entry.scopeTexture), nullptr) << entry.scopeTexture;
    }
  }
  EXPECT_TRUE(scoped);
}

TEST_F(SoldierWeapons, TheDefaultRifleFiresFromTheTemplateWithItsSoundAndFlash) {
  weapons->QuickSetup(true);
  game::GameSettings& settings = game::Settings(*engine_);
  Run(0.1);
  game::FPSWeapon* rifle = weapons->currentSelectedWeapon.Get();
  ASSERT_NE(rifle, nullptr);
  // Waits out the rifle's own deploy time plus a margin of 0.1 s, so the test follows the content
  // if that time is changed.
  Run(rifle->wSettings()->timeToDeploy + 0.1);
  const int before = rifle->BulletsLeft();
  settings.input.SetFiring(true);
  // One short step with the trigger held: exactly one round may leave in it, and at about 0.017 s
  // it ends well before the 0.05 s flash goes out.
  engine_->Step(1.0 / 60);
  EXPECT_EQ(rifle->BulletsLeft(), before - 1);
  ASSERT_TRUE(rifle->muzzleFlash);
  EXPECT_TRUE(rifle->muzzleFlash->Enabled());
  ASSERT_TRUE(weapons->firstPersonAudioSource);
  ASSERT_NE(weapons->firstPersonAudioSource->clip, nullptr);
  EXPECT_EQ(weapons->firstPersonAudioSource->clip->Name(), rifle->wSettings()->fireSound[0]);
  // The trigger is released before the wait, since another shot would light the flash again.
  settings.input.SetFiring(false);
  Run(0.1);
  EXPECT_FALSE(rifle->muzzleFlash->Enabled());  // shown for 0.05 s
  EXPECT_FALSE(engine_->GetLog().Contains(game::FPSWeapon::kMissingAnimationLine));
}

}  // namespace
}  // namespace content
