/*
 * Sells weapons to the local player: it reads the offer from the soldier's template, draws it as a
 * window and records what is bought. SetRoomController has to run first, since the template's name
 * comes from the controller and nothing is drawn without one. A purchase changes the shop's choice
 * and the cash at once, but reaches the soldier only through a delayed call by name. Each spawn
 * schedules the same call, so choices made while dead are handed over then.
 */
#include "game/windows/buy_menu.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/method_table.h"
#include "engine/core/object_template.h"
#include "engine/gui/gui.h"
#include "game/combat/match_events.h"
#include "game/combat/player_weapons.h"
#include "game/match/room_controller.h"
#include "game/settings/game_settings.h"
#include "game/settings/gui_styles.h"

namespace game {
namespace {

// Adds the first section's number to the enum value, so BuySection has to keep its sections in the
// shop's number order.
int SectionNumber(BuySection s) { return static_cast<int>(s) + kPrimarySection; }

}  // namespace

void BuyMenu::Awake() { SetEnabled(false); }

// The window always opens on the primary weapons.
void BuyMenu::OnEnable() { buySection = BuySection::Primary; }

// Invoke names the method by kApplyMethod, so the purchase and spawn paths both depend on this
// entry.
void BuyMenu::RegisterMethods(engine::MethodTable& t) {
  t.Add(std::string(kApplyMethod), [this] { ApplySelectedWeapons(); });
}

// The shop is built right here, so the controller's playerPrefab must already be set.
void BuyMenu::SetRoomController(RoomController& controller) {
  rc = &controller;
  BuildShop();
}

// Clearing comes first, so each early return leaves an empty shop and not the offer of an earlier
// controller.
void BuyMenu::BuildShop() {
  shop.Clear();
  const RoomController* controller = rc.Get();
  if (controller == nullptr) return;
  const std::string& name = controller->Life().playerPrefab;
  const engine::ObjectTemplate* soldier = name.empty() ? nullptr : GetEngine().Templates().Find(name);
  if (soldier == nullptr) return;  // no soldier template: the shop stays empty
  if (auto sections = ReadTemplateWeapons(*soldier))
    shop.Build(std::move(*sections), Settings(GetEngine()).MaskingValue());
}

CashEconomy* BuyMenu::Cash() const { return GetComponent<CashEconomy>(); }

// Runs after a delay, so the soldier may be gone by now; then nothing happens and the choices wait
// in the shop for the next spawn. Weapons are handed over before the section is drawn, so that the
// new weapon comes up.
void BuyMenu::ApplySelectedWeapons() {
  engine::GameObject* soldier = rc ? rc->Life().ourPlayer().Get() : nullptr;
  PlayerWeapons* weapons = soldier != nullptr ? soldier->GetComponentInChildren<PlayerWeapons>(true) : nullptr;
  if (weapons == nullptr) return;
  shop.ApplyTo(*weapons);
  weapons->DrawSection(lastSelectedWeapon);
}

void BuyMenu::ResetSelectedWeapons() {
  shop.Reset();
  Settings(GetEngine()).input.ResetWeaponSlot();
}

// Set before the delayed call, which reads it to decide what to draw: a new soldier starts with
// its primary weapon, whatever was bought last.
void BuyMenu::LocalSoldierSpawned() {
  lastSelectedWeapon = kPrimarySection;
  Invoke(kApplyMethod, kApplyDelay);
}

// Checks everything itself, whatever the button allowed. A price equal to the cash passes: 500
// buys at 500, not at 499. The weapon already chosen is refused, so it is not paid for twice.
bool BuyMenu::Buy(int section, int position) {
  CashEconomy* cash = Cash();
  const std::vector<ShopWeapon>& list = shop.Section(section);
  if (cash == nullptr || position < 0 || static_cast<std::size_t>(position) >= list.size() ||
      position == shop.Chosen(section) || list[static_cast<std::size_t>(position)].Price() > cash->GetCash())
    return false;
  // SubstractCash is given the section, not a price or position, so the choice is recorded ahead
  // of it.
  shop.Choose(section, position);
  cash->SubstractCash(section);
  if (const MatchEvents* events = GetEngine().Find<MatchEvents>()) {
    const ShopWeapon& bought = list[static_cast<std::size_t>(position)];
    events->Purchase({.item = bought.name, .price = bought.Price(), .section = section});
  }
  // Without a living soldier the choice just stays in the shop until LocalSoldierSpawned applies
  // it.
  if (rc && rc->Life().HasLivingSoldier()) {
    lastSelectedWeapon = section;
    Invoke(kApplyMethod, kApplyDelay);
  }
  if (RoomController* controller = rc.Get()) controller->Windows().Close(RoomWindow::Buy);
  return true;
}

void BuyMenu::OnGUI() {
  engine::Engine& engine = GetEngine();
  engine::Gui& gui = engine.Get<engine::Gui>();
  gui.SetSkin(Settings(engine).Styles().guiSkin);
  if (!rc) return;
  // Centred by whole pixels, as the screen's halves are counted.
  const int left = engine.GetDisplay().Width() / 2 - 450, top = engine.GetDisplay().Height() / 2 - 175;
  // At 1280 by 720 the corner is 640 - 450 = 190 and 360 - 175 = 185.
  gui.Window(
      kWindowId, {static_cast<float>(left), static_cast<float>(top), 900, 350}, [this](int /*id*/) { BuyMenuWindow(); },
      "");
}

void BuyMenu::BuyMenuWindow() {
  engine::Gui& gui = GetEngine().Get<engine::Gui>();
  const GuiStyles& styles = Settings(GetEngine()).Styles();
  gui.Label({15, 0, 300, 35}, "Buy Menu");
  if (gui.Button({870, 5, 25, 25}, "", styles.closeButtonStyle))
    if (RoomController* controller = rc.Get()) controller->Windows().Close(RoomWindow::Buy);

  constexpr struct {
    const char* label;
    BuySection section;
    float x;
  } kSections[] = {{"Primary", BuySection::Primary, 15},
                   {"Secondary", BuySection::Secondary, 140},
                   {"Special", BuySection::Special, 265}};
  // The open section's button is disabled. A click changes buySection within the loop, so the row
  // below already shows the new section in this pass.
  for (const auto& s : kSections) {
    gui.SetEnabled(buySection != s.section);
    if (gui.Button({s.x, 50, 115, 25}, s.label, styles.buyMenuButtonStyle)) buySection = s.section;
  }
  // Otherwise the row would inherit the state of the last section button.
  gui.SetEnabled(true);
  ItemRow(SectionNumber(buySection));
}

// Without a cash component the money counts as 0, so any weapon with a price above 0 shows in the
// warning colour and cannot be bought.
void BuyMenu::ItemRow(int section) {
  engine::Engine& engine = GetEngine();
  engine::Gui& gui = engine.Get<engine::Gui>();
  const GameSettings& settings = Settings(engine);
  const GuiStyles& styles = settings.Styles();
  const CashEconomy* cash = Cash();
  const int money = cash != nullptr ? cash->GetCash() : 0;
  const std::vector<ShopWeapon>& list = shop.Section(section);
  const int chosen = shop.Chosen(section);

  // Moves the laid-out row below the section buttons, which are placed by hand and end at 50 + 25
  // = 75.
  gui.Space(75);
  buyMenuScroll = gui.BeginScrollView(buyMenuScroll, true, true, {engine::layout::Height(255)});
  gui.BeginHorizontal();
  int clicked = -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const ShopWeapon& weapon = list[i];
    const int position = static_cast<int>(i);
    // The buttons of different weapons share the texts "Buy" and "Equipped"; the position keeps
    // their ids apart.
    gui.PushId(static_cast<std::int64_t>(i));
    // As high as its texts need (230 with the game's skin), so a skin with larger text grows the
    // box and the row scrolls instead of hiding the button.
    gui.BeginVertical(gui.Skin().box, {engine::layout::Width(170)});
    gui.Label(weapon.name, styles.hudInfoStyle);
    gui.SetColor(weapon.Price() > money ? settings.customRedColor : settings.drawColor);
    gui.Label(std::to_string(weapon.Price()) + " $");
    // The price colour must not carry over to the labels and the button that follow.
    gui.SetColor(engine::Color::White());
    gui.Space(10);
    gui.Label(std::string("Fire Type: ") + FireTypeName(weapon.stats.fireType));
    gui.Space(10);
    gui.Label("Ammo per clip: " + std::to_string(weapon.stats.bulletsPerClip));
    gui.Label("Reserve ammo: " + std::to_string(weapon.stats.reserveBullets));
    gui.Space(10);
    gui.Label("Head damage: " + std::to_string(weapon.stats.headDamage));
    gui.Label("Torso damage: " + std::to_string(weapon.stats.torsoDamage));
    gui.Label("Limbs damage: " + std::to_string(weapon.stats.limbsDamage));
    gui.FlexibleSpace();
    // Mirrors Buy's own conditions, so a button that can be clicked is one Buy would accept.
    gui.SetEnabled(position != chosen && weapon.Price() <= money);
    // Named after the weapon, since the button's text does not tell one item from another.
    gui.SetNextControlName(ItemButtonName(weapon.name));
    if (gui.Button(position == chosen ? "Equipped" : "Buy", {engine::layout::Height(25)})) clicked = position;
    gui.SetEnabled(true);
    gui.EndVertical();
    gui.PopId();
  }
  gui.EndHorizontal();
  gui.EndScrollView();
  // Bought after the row is drawn, so the row's controls stay the same for the whole pass.
  if (clicked >= 0) Buy(section, clicked);
}

}  // namespace game
