/*
 * Connects the inventory's fire and reload links to the third-person body and picks the hold for a
 * weapon type.
 */
#include "game/combat/soldier_body_link.h"

#include "game/combat/player_weapons.h"
#include "game/player/soldier_animation.h"

namespace game {

WeaponHold HoldFor(FireType type) {
  switch (type) {
    case FireType::Knife: return WeaponHold::Knife;
    case FireType::Pistol: return WeaponHold::Pistol;
    // Every type other than knife and pistol is held like a rifle.
    default: return WeaponHold::Rifle;
  }
}

void LinkSoldierAnimation(PlayerWeapons& weapons, SoldierAnimation& body) {
  // The links capture this reference, not the body's address, so they can notice that the body is
  // gone.
  const engine::Ref<SoldierAnimation> animation(&body);
  weapons.links.playFireAnimation = [animation] {
    if (SoldierAnimation* a = animation.Get()) a->PlayFireAnimation();
  };
  weapons.links.playReloadAnimation = [animation](float seconds) {
    if (SoldierAnimation* a = animation.Get()) a->PlayReloadAnimation(seconds);
  };
}

}  // namespace game
