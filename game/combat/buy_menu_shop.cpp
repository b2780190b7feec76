/*
 * Turns the soldier template's weapon inventory into a priced stock and carries the player's
 * choices over to a real soldier. ReadTemplateWeapons extracts the three lists from the template
 * data, Build orders and prices them, Choose records a position in that order, and ApplyTo
 * translates the position back into the soldier's own index. Since positions refer to the shop's
 * order, each rebuild or clear also resets the choices.
 */
#include "game/combat/buy_menu_shop.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/object_template.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/player_weapons.h"

namespace game {
namespace {

// Valid as an array index only after IsSection has accepted the section.
int Index(int section) { return section - kPrimarySection; }
bool IsSection(int section) { return section >= kPrimarySection && section <= kSpecialSection; }

// Missing, non-numeric and non-finite values give the fallback. Fractions are cut towards zero, so
// 2.9 becomes 2, and the clamp comes first because converting an out-of-range double to int is
// undefined.
int IntField(const engine::Data& entry, std::string_view key, int fallback) {
  const engine::Data* v = entry.Find(key);
  if (v == nullptr || !v->IsNumber()) return fallback;
  const double n = v->AsNumber();
  if (!std::isfinite(n)) return fallback;
  return static_cast<int>(std::clamp(n, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// The last element of an object path from the template root.
std::string LeafName(const std::string& path) {
  // For example "Arms/Hand/Rifle" gives "Rifle", the form ApplyTo compares with a weapon object's
  // name.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<ShopWeapon> ReadSection(const engine::Data* list) {
  std::vector<ShopWeapon> weapons;
  if (list == nullptr || !list->IsList()) return weapons;
  for (const engine::Data& entry : list->AsList()) {
    if (!entry.IsTable()) continue;
    ShopWeapon w;
    if (const engine::Data* fp = entry.Find("firstPersonWeapon"); fp != nullptr && fp->IsString())
      w.name = LeafName(fp->AsString());
    // What the template leaves out keeps the record's own default.
    WeaponSet& set = w.stats;
    set.weaponCost = IntField(entry, "weaponCost", set.weaponCost);
    const int fire = IntField(entry, "fireType", static_cast<int>(set.fireType));
    // The range is tested before the cast, so a number outside the enum leaves the default fire
    // type in place.
    if (fire >= 0 && fire <= static_cast<int>(FireType::Knife)) set.fireType = static_cast<FireType>(fire);
    // Each key is paired with a pointer into this record, so the loop body writes straight into
    // w.stats and must finish before w is moved away.
    for (auto [key, field] :
         {std::pair{"bulletsPerClip", &set.bulletsPerClip}, std::pair{"reserveBullets", &set.reserveBullets},
          std::pair{"headDamage", &set.headDamage}, std::pair{"torsoDamage", &set.torsoDamage},
          std::pair{"limbsDamage", &set.limbsDamage}})
      *field = IntField(entry, key, *field);
    weapons.push_back(std::move(w));
  }
  return weapons;
}

// Searches depth first, an object's own components before its children, and returns the first
// match. The pointer leads into the template and lasts no longer than it does.
const engine::ComponentSpec* FindInventory(const engine::ObjectSpec& o) {
  for (const engine::ComponentSpec& c : o.components)
    if (c.type == PlayerWeapons::kTypeName) return &c;
  for (const engine::ObjectSpec& child : o.children)
    if (const engine::ComponentSpec* found = FindInventory(child)) return found;
  return nullptr;
}

}  // namespace

std::optional<std::array<TemplateSection, 3>> ReadTemplateWeapons(const engine::ObjectTemplate& soldier) {
  const engine::ComponentSpec* inventory = FindInventory(soldier.root);
  if (inventory == nullptr) return std::nullopt;
  const engine::Data& f = inventory->fields;
  std::array<TemplateSection, 3> sections;
  sections[0] = {ReadSection(f.Find("primaryWeapons")), IntField(f, "selectedPrimary", 0)};
  sections[1] = {ReadSection(f.Find("secondaryWeapons")), IntField(f, "selectedSecondary", 0)};
  sections[2] = {ReadSection(f.Find("specialWeapons")), IntField(f, "selectedSpecial", 0)};
  return sections;
}

const char* FireTypeName(FireType type) {
  switch (type) {
    case FireType::MachineGun: return "MachineGun";
    case FireType::Pistol: return "Pistol";
    case FireType::Shotgun: return "Shotgun";
    case FireType::SniperRifle: return "SniperRifle";
    case FireType::Knife: return "Knife";
  }
  return "";
}

// Takes the sections by value because it reorders them and moves the lists into the shop.
void BuyShop::Build(std::array<TemplateSection, 3> sections, int mask) {
  for (std::size_t s = 0; s < sections.size(); ++s) {
    std::vector<ShopWeapon>& list = sections[s].weapons;
    const int selected = sections[s].selected;
    // The default weapon leads; the rest follow by cost (equal costs in no promised order).
    if (!list.empty()) {
      // A selected position outside the list falls back to the first entry.
      const auto first =
          list.begin() + (selected >= 0 && static_cast<std::size_t>(selected) < list.size() ? selected : 0);
      // Brings the default to the front without losing the others: with position 2 selected, A B C
      // D becomes C A B D. The sort then starts at the second entry so the default stays in front
      // whatever it costs.
      std::rotate(list.begin(), first, first + 1);
      std::sort(list.begin() + 1, list.end(),
                [](const ShopWeapon& a, const ShopWeapon& b) { return a.stats.weaponCost < b.stats.weaponCost; });
    }
    // Only the selling price becomes 0 for the default weapon; its stats keep the template's cost.
    // A negative cost also sells at 0.
    for (std::size_t i = 0; i < list.size(); ++i)
      list[i].obfuscatedPrice = Masked(mask, i == 0 || list[i].stats.weaponCost <= 0 ? 0 : list[i].stats.weaponCost);
    sections_[s] = std::move(list);
  }
  // Old choices are positions in the previous order and could point past the end of a shorter
  // list.
  Reset();
}

void BuyShop::Clear() {
  for (auto& list : sections_) list.clear();
  Reset();
}

// The static empty list gives the returned reference something lasting to refer to when the
// section is unknown.
const std::vector<ShopWeapon>& BuyShop::Section(int section) const {
  static const std::vector<ShopWeapon> kNone;
  return IsSection(section) ? sections_[static_cast<std::size_t>(Index(section))] : kNone;
}

int BuyShop::Chosen(int section) const {
  return IsSection(section) ? chosen_[static_cast<std::size_t>(Index(section))] : 0;
}

bool BuyShop::Choose(int section, int position) {
  // The negative test must precede the cast, which would turn -1 into a huge unsigned value.
  if (!IsSection(section) || position < 0 || static_cast<std::size_t>(position) >= Section(section).size())
    return false;
  chosen_[static_cast<std::size_t>(Index(section))] = position;
  return true;
}

int BuyShop::GetWeaponCost(int type) const {
  if (!IsSection(type)) return -1;
  const std::vector<ShopWeapon>& list = Section(type);
  const int k = Chosen(type);
  // An empty section has no price.
  return static_cast<std::size_t>(k) < list.size() ? list[static_cast<std::size_t>(k)].Price() : -1;
}

// The shop's order differs from the soldier's, so entries are matched by name: a choice at shop
// position 0 may well be the soldier's index 2.
void BuyShop::ApplyTo(PlayerWeapons& soldier) const {
  const std::array<std::pair<std::vector<WeaponSet>*, int*>, 3> own{
      {{&soldier.primaryWeapons, &soldier.selectedPrimary},
       {&soldier.secondaryWeapons, &soldier.selectedSecondary},
       {&soldier.specialWeapons, &soldier.selectedSpecial}}};
  for (int section = kPrimarySection; section <= kSpecialSection; ++section) {
    const std::vector<ShopWeapon>& list = Section(section);
    const auto k = static_cast<std::size_t>(Chosen(section));
    // Holds for an empty section, whose choice is 0 with no entries; the soldier's selection there
    // stays untouched.
    if (k >= list.size()) continue;
    const auto& [weapons, selected] = own[static_cast<std::size_t>(Index(section))];
    for (std::size_t i = 0; i < weapons->size(); ++i)
      if (const FPSWeapon* fp = (*weapons)[i].firstPersonWeapon.Get();
          fp != nullptr && fp->Object().Name() == list[k].name)
        *selected = static_cast<int>(i);
  }
}

}  // namespace game
