#pragma once
// The weapon shop's stock and the local player's choice: the soldier template's three weapon
// lists, each with the template's default weapon first (free) and the others from cheapest to
// dearest, the chosen entry of each section, and the step that gives a soldier the chosen
// weapons. Built once per room from the template, so the statistics shown are the template's,
// unaffected by play.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game/combat/weapon_set.h"
#include "game/settings/masked.h"

namespace engine {
struct ObjectTemplate;
}

namespace game {

class PlayerWeapons;

// One weapon of the shop: the soldier template's record (its statistics; the weapon objects stay
// unset, the shop has none) and the price it sells at.
struct ShopWeapon {
  std::string name;  // the object name of its first-person weapon
  WeaponSet stats;
  Masked obfuscatedPrice{0, 0};

  int Price() const { return obfuscatedPrice.Get(); }
};

// A section's list as the template holds it, with the template's chosen (default) position.
struct TemplateSection {
  std::vector<ShopWeapon> weapons;
  int selected = 0;
};

// The template's three sections (primary, secondary, special); none when the template has no
// weapon inventory.
std::optional<std::array<TemplateSection, 3>> ReadTemplateWeapons(const engine::ObjectTemplate& soldier);

const char* FireTypeName(FireType type);

class BuyShop {
 public:
  // The shop's ordering of the template's sections; prices masked with `mask`.
  void Build(std::array<TemplateSection, 3> sections, int mask);
  void Clear();

  // Section 1, 2 or 3; an empty list for any other.
  const std::vector<ShopWeapon>& Section(int section) const;
  int Chosen(int section) const;
  // Chooses the entry at `position` of the section; false (and nothing changes) for a section or
  // position the shop does not have.
  bool Choose(int section, int position);
  // Every section back to its default weapon.
  void Reset() { chosen_ = {0, 0, 0}; }
  // The price of the chosen entry of section 1, 2 or 3; -1 for any other value.
  int GetWeaponCost(int type) const;
  // The chosen weapons become the soldier's chosen entries, matched by the first-person weapon's
  // name (the last match wins; a weapon the soldier lacks leaves its choice as it is).
  void ApplyTo(PlayerWeapons& soldier) const;

 private:
  std::array<std::vector<ShopWeapon>, 3> sections_;
  std::array<int, 3> chosen_{0, 0, 0};
};

}  // namespace game
