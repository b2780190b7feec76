#include "game/combat/soldier_body_link.h"

#include "game/combat/fps_weapon.h"
#include "game/combat/player_weapons.h"
#include "game/player/soldier_animation.h"

namespace game {
namespace {

WeaponHold HoldFor(FireType type) {
  switch (type) {
    case FireType::Knife: return WeaponHold::Knife;
    case FireType::Pistol: return WeaponHold::Pistol;
    default: return WeaponHold::Rifle;
  }
}

}  // namespace

void LinkSoldierAnimation(PlayerWeapons& weapons, SoldierAnimation& body) {
  const engine::Ref<PlayerWeapons> inventory(&weapons);
  const engine::Ref<SoldierAnimation> animation(&body);
  body.playerWeapons.weaponInHand = [inventory]() -> SoldierAnimation::WeaponInHand {
    const PlayerWeapons* w = inventory.Get();
    const FPSWeapon* weapon = w != nullptr ? w->currentSelectedWeapon.Get() : nullptr;
    const WeaponSet* entry = weapon != nullptr ? weapon->wSettings() : nullptr;
    if (entry == nullptr) return {};
    return {weapon->entryIndex, HoldFor(entry->fireType)};
  };
  body.playerWeapons.playerCamera = weapons.playerCamera;
  weapons.links.playFireAnimation = [animation] {
    if (SoldierAnimation* a = animation.Get()) a->PlayFireAnimation();
  };
  weapons.links.playReloadAnimation = [animation](float seconds) {
    if (SoldierAnimation* a = animation.Get()) a->PlayReloadAnimation(seconds);
  };
}

}  // namespace game
