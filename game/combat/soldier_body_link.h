#pragma once
// Wires a soldier's inventory to its third-person body: the weapons play the body's fire and
// reload through their links (a body that is gone makes the calls do nothing). The body reads the
// weapon in hand from the soldier's motion, which the inventory fills at every switch.
#include "game/combat/weapon_set.h"
#include "game/player/soldier_motion.h"

namespace game {

class PlayerWeapons;
class SoldierAnimation;

void LinkSoldierAnimation(PlayerWeapons& weapons, SoldierAnimation& body);

// How a weapon of `type` is held, which picks the body's upper-body clips.
WeaponHold HoldFor(FireType type);

}  // namespace game
