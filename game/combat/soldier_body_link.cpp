#include "game/combat/soldier_body_link.h"

#include "game/combat/fps_weapon.h"
#include "game/combat/player_weapons.h"
#include "game/player/soldier_animation.h"

namespace game {
namespace {

SoldierAnimation::UpperBody UpperBodyFor(FireType type) {
  switch (type) {
    case FireType::Knife: return SoldierAnimation::UpperBody::Knife;
    case FireType::Pistol: return SoldierAnimation::UpperBody::Pistol;
    default: return SoldierAnimation::UpperBody::Normal;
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
    return {engine::ObjectRef(&weapon->Object()), UpperBodyFor(entry->fireType)};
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
