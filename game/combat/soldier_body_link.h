#pragma once
// Wires a soldier's inventory to its third-person body: the body reads the weapon in hand (and
// the upper-body set its fire type asks for) and the view camera it bends towards, and the
// weapons play the body's fire and reload through their links. Either side may go first; a
// side that is gone makes the other's calls do nothing.
namespace game {

class PlayerWeapons;
class SoldierAnimation;

void LinkSoldierAnimation(PlayerWeapons& weapons, SoldierAnimation& body);

}  // namespace game
