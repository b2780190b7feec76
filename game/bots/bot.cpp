#include "game/bots/bot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "engine/core/engine.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_automation.h"
#include "engine/gui/gui_types.h"
#include "game/bots/map_nav.h"
#include "game/bots/perception.h"
#include "game/bots/shop_window.h"
#include "game/combat/ammo_spot.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/player_weapons.h"
#include "game/match/cash_economy.h"
#include "game/match/connect_menu.h"
#include "game/match/room_controller.h"
#include "game/player/fps_controller.h"
#include "game/player/local_life.h"
#include "game/player/look_rules.h"
#include "game/player/soldier_damage.h"
#include "game/player/soldier_ownership.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "game/windows/buy_menu.h"
#include "net/package/network_client.h"

namespace game::bots {
namespace {

namespace automation = engine::gui_automation;

constexpr float kStuckDistance = 0.5f;
constexpr float kClimbPitch = 35;  // looking up the ladder climbs it, looking down descends
constexpr float kResupplyReach = 1.5f;
constexpr float kErrandReach = 1.0f;
constexpr double kSenseSeconds = 0.1;  // between two looks over the soldiers in view
constexpr double kTeamRetrySeconds = 3;
constexpr float kFirstLookSeconds = 2;
constexpr float kBalanceSeconds = 3;
// The buy window's tabs of the sections a bot buys in, in the order it looks at them.
constexpr std::array<const char*, 2> kShopSections = {"Primary", "Secondary"};
constexpr int kMostShopScrolls = 8;  // pages turned looking for a button before giving it up

// Its own "PlayerHP" as the HUD shows it; a living soldier whose health was not written yet (it
// reads as "no soldier") is at full health, not dying.
int OwnHealth(const net::NetworkClient& net) {
  const net::Player* self = net.LocalPlayer();
  const int hp = self != nullptr ? self->properties.GetInt(props::kPlayerHP, props::kNoSoldier) : props::kNoSoldier;
  return hp == props::kNoSoldier ? props::kDefaultHealth : std::clamp(hp, 0, props::kDefaultHealth);
}

std::uint64_t MindSeed(std::uint64_t seed) { return seed * 0x9E3779B97F4A7C15ull + 0x5851F42D4C957F2Dull; }

}  // namespace

Bot::Bot(engine::Engine& engine, BotOptions options)
    : engine_(engine),
      options_(std::move(options)),
      mind_(SkillLevel(options_.skill), MindSeed(options_.seed)),
      random_(MindSeed(options_.seed + 1)),
      lobby_(options_.lobby) {}

void Bot::OnSceneLoaded(int /*buildIndex*/) {
  graph_ = NavGraph();
  graphWanted_ = true;
  path_.Clear();
  goal_.reset();
}

void Bot::OnFrameEnd() {
  const double now = engine_.GetTime().time;
  if (!room_ && now >= nextLookUp_) {
    room_ = engine_.FindObjectOfType<RoomController>();
    nextLookUp_ = now + kLookUpSeconds;
  }
  if (RoomController* room = room_.Get()) {
    if (room->DoneSetup() && options_.playsInRoom) InRoom(*room, now);
    if (room->DoneSetup() || !options_.playsInRoom) return;
  }
  if (options_.playsInRoom) Rest();  // a person's own input is theirs
  if (engine_.FindObjectOfType<ConnectMenu>() != nullptr && now >= nextGuiAction_) {
    lobby_.Step(engine_, now);
    if (lobby_.LastAction() != lastAction_) {
      lastAction_ = lobby_.LastAction();
      nextGuiAction_ = now + kGuiActionSeconds;
    }
  }
}

void Bot::Rest() {
  PlayerInput& input = Settings(engine_).input;
  input.SetMoveDirection({0, 0});
  input.SetLookDirection({0, 0});
  input.SetFiring(false);
  input.SetRefilling(false);
}

bool Bot::PressWindowButton(const std::string& label, double now) {
  engine::Gui& gui = engine_.Get<engine::Gui>();
  const engine::GuiDrawCommand* c = automation::Find(gui, label);
  if (c == nullptr || !c->enabled || !automation::PressButton(gui, label)) return false;
  lastAction_ = "press \"" + label + "\"";
  nextGuiAction_ = now + kGuiActionSeconds;
  return true;
}

void Bot::InRoom(RoomController& room, double now) {
  if (graphWanted_) {
    graph_ = BuildMapNavGraph(engine_);
    graphWanted_ = false;
  }
  if (!soldier_ && now >= nextSoldierLookUp_) {
    soldier_ = FindLocalSoldier(engine_);
    nextSoldierLookUp_ = now + kLookUpSeconds;
  }
  if (now >= nextRosterRefresh_) {
    roster_.Refresh(engine_);
    nextRosterRefresh_ = now + kLookUpSeconds;
  }
  FPSController* soldier = soldier_.Get();
  const auto* damage = soldier != nullptr ? soldier->GetComponent<SoldierDamage>() : nullptr;
  if (soldier == nullptr || (damage != nullptr && damage->playerKilled)) {
    Rest();
    path_.Clear();
    goal_.reset();
    shopSection_ = 0;  // a new life, a new look at the shop
    sightings_.clear();
    seen_.clear();
    heard_.reset();
    lookDue_ = false;
    shopPick_.clear();
    if (soldier == nullptr) ChooseTeam(room, now);
    return;
  }
  waitingSince_ = -1;
  if (BalanceTeams(room, now)) return;
  if (Shop(room, now)) {
    Rest();
    return;
  }
  // A window that holds the input is closed as a player would, with the key that closes it.
  if (Settings(engine_).input.menuOpened()) {
    Rest();
    if (now >= nextGuiAction_) {
      engine_.GetInput().TapKey(engine::Key::Escape);
      lastAction_ = "key Escape";
      nextGuiAction_ = now + kGuiActionSeconds;
    }
    return;
  }
  Fight(*soldier, now, engine_.GetTime().deltaTime);
}

void Bot::ChooseTeam(RoomController& room, double now) {
  if (room.Life().currentRespawnTime() != LocalLife::kNoCountdown) {
    waitingSince_ = -1;
    return;
  }
  // A moment's look at the scoreboard first, so that bots arriving together do not all take
  // the same side.
  if (waitingSince_ < 0) waitingSince_ = now + random_.Range(0.0f, kFirstLookSeconds);
  if (now < waitingSince_) return;
  // A team already chosen respawns by itself; it is chosen again only when nothing happens.
  if (room.Life().ourTeam() != props::team::kNone && now - waitingSince_ < kTeamRetrySeconds) return;
  if (now < nextGuiAction_) return;
  const GameSettings& settings = Settings(engine_);
  if (room.Round().currentGameMode == props::kModeFFA) {
    if (PressWindowButton("Join Game", now)) return;
  } else {
    std::vector<std::string> open;
    for (const std::string& team : {settings.teamAName, settings.teamBName}) {
      const engine::GuiDrawCommand* c = automation::Find(engine_.Get<engine::Gui>(), team);
      if (c != nullptr && c->enabled) open.push_back(team);
    }
    if (!open.empty()) {
      PressWindowButton(open[static_cast<std::size_t>(random_.Range(0, static_cast<int>(open.size())))], now);
      return;
    }
  }
  if (!room.Windows().IsOpen(RoomWindow::Scoreboard)) {
    engine_.GetInput().TapKey(engine::Key::Tab);
    lastAction_ = "key Tab";
    nextGuiAction_ = now + kGuiActionSeconds;
  }
}

// In a team match, a bot of the side with two more players goes over when nobody is in its sight,
// as the scoreboard lets the larger side's players do.
bool Bot::BalanceTeams(RoomController& room, double now) {
  if (now < nextBalanceCheck_ || room.Round().currentGameMode == props::kModeFFA) return false;
  if (mind_.Target() != 0) return false;
  const net::RoomState* state = engine_.Get<net::NetworkClient>().CurrentRoom();
  const int ours = room.Life().ourTeam();
  if (state == nullptr || ours == props::team::kNone) return false;
  int mine = 0, theirs = 0;
  for (const net::Player& p : state->players) {
    const int team = p.properties.GetInt(props::kTeam, props::team::kNone);
    if (team == ours) ++mine;
    else if (team != props::team::kNone) ++theirs;
  }
  if (mine < theirs + 2) {
    nextBalanceCheck_ = now + kBalanceSeconds + random_.Range(0.0f, kBalanceSeconds);
    return false;
  }
  const GameSettings& settings = Settings(engine_);
  const std::string& other = ours == props::team::kA ? settings.teamBName : settings.teamAName;
  if (room.Windows().IsOpen(RoomWindow::Scoreboard)) {
    if (PressWindowButton(other, now)) nextBalanceCheck_ = now + kBalanceSeconds;
  } else if (now >= nextGuiAction_) {
    engine_.GetInput().TapKey(engine::Key::Tab);
    lastAction_ = "key Tab";
    nextGuiAction_ = now + kGuiActionSeconds;
  }
  Rest();
  return true;
}

void Bot::TapBuyKey(double now) {
  engine_.GetInput().TapKey(Settings(engine_).playerKeys[GameSettings::kBuyMenuKeyIndex]);
  lastAction_ = "key buy menu";
  nextGuiAction_ = now + kGuiActionSeconds;
}

bool Bot::Shop(RoomController& room, double now) {
  if (shopSection_ >= kShopSections.size()) return false;
  const bool open = room.Windows().IsOpen(RoomWindow::Buy);
  if (!open) {
    const CashEconomy* cash = room.GetComponent<CashEconomy>();
    const int money = cash != nullptr ? cash->GetCash() : 0;
    while (shopSection_ < kShopSections.size() && money < cheapestPrice_[shopSection_]) ++shopSection_;
    // Something worth a look, not in a fight, and only while the window may be opened.
    if (shopSection_ >= kShopSections.size() || mind_.Target() != 0 || !room.Life().CanOpenBuyWindow()) {
      shopSection_ = kShopSections.size();
      return false;
    }
    if (room.Windows().Current() != RoomWindow::None) return false;  // that one is closed first
    if (now >= nextGuiAction_) TapBuyKey(now);
    return true;
  }
  if (!room.Life().CanOpenBuyWindow()) {  // the buy time ran out while it looked
    shopSection_ = kShopSections.size();
    return false;
  }
  if (now < nextGuiAction_) return true;
  engine::Gui& gui = engine_.Get<engine::Gui>();
  const char* section = kShopSections[shopSection_];
  const engine::GuiDrawCommand* tab = automation::Find(gui, section);
  if (tab == nullptr) return true;  // not drawn yet
  if (tab->enabled) {  // the tab of the section shown is the disabled one
    PressWindowButton(section, now);
    return true;
  }
  if (shopPick_.empty()) {
    const std::vector<ShopOffer> offers = ReadShopWindow(gui);
    int& cheapest = cheapestPrice_[shopSection_];
    for (const ShopOffer& o : offers)
      if (!o.equipped && o.price > 0) cheapest = cheapest <= 1 ? o.price : std::min(cheapest, o.price);
    if (const std::optional<std::size_t> pick = PreferredOffer(mind_.Skill(), offers)) {
      shopPick_ = offers[*pick].name;
      shopScrolls_ = 0;
    }
  }
  if (!shopPick_.empty()) {
    const std::string button = BuyMenu::ItemButtonName(shopPick_);
    // A purchase closes the window; it is opened again for the next section.
    if (PressWindowButton(button, now)) {
      shopPick_.clear();
      ++shopSection_;
      return true;
    }
    if (shopScrolls_ < kMostShopScrolls && ScrollIntoView(gui, button)) {
      ++shopScrolls_;
      lastAction_ = "scroll to \"" + button + "\"";
      nextGuiAction_ = now + kGuiActionSeconds;
      return true;
    }
    shopPick_.clear();
  }
  ++shopSection_;
  if (shopSection_ < kShopSections.size()) return true;
  TapBuyKey(now);  // nothing more to buy: closed with the key that opened it
  return true;
}

void Bot::WalkTo(engine::Vec3 from, engine::Vec3 goal, double now) {
  goal_ = goal;
  repathAt_ = now + kRepathSeconds;
  nextPlan_ = now + kPlanSeconds;
  const int start = graph_.Nearest(from);
  // The goal's nearest point that can be walked to from here.
  const int end = start >= 0 ? graph_.Nearest(goal, 8, graph_.Nodes()[static_cast<std::size_t>(start)].component) : -1;
  std::vector<engine::Vec3> points;
  if (start >= 0 && end >= 0)
    for (const int n : graph_.Path(start, end)) points.push_back(graph_.Nodes()[static_cast<std::size_t>(n)].position);
  if (points.empty() && graph_.Empty()) points = {from, goal};  // no graph: straight there
  path_.SetPath(std::move(points));
}

Eyes Bot::EyesOf(const FPSController& soldier, const PlayerWeapons* weapons) {
  const engine::GameObject* camera = weapons != nullptr ? weapons->playerCamera.Get() : nullptr;
  const engine::Transform& body = soldier.GetTransform();
  if (camera == nullptr) return Eyes{body.Position() + engine::Vec3{0, 1.6f, 0}, body.Forward()};
  return Eyes{camera->GetTransform().Position(), camera->GetTransform().Forward()};
}

void Bot::OnFixedStep() {
  if (!lookDue_) return;
  lookDue_ = false;
  RoomController* room = room_.Get();
  FPSController* soldier = soldier_.Get();
  if (room == nullptr || soldier == nullptr) return;
  const net::NetworkClient& net = engine_.Get<net::NetworkClient>();
  const bool ffa = room->Round().currentGameMode == props::kModeFFA;
  const std::int32_t self = net.LocalActor();
  const int ourTeam = room->Life().ourTeam();
  const auto isEnemy = [&](std::int32_t actor) {
    if (actor == self) return false;
    const net::Player* p = net.FindPlayer(actor);
    if (p == nullptr) return false;
    const int team = p->properties.GetInt(props::kTeam, props::team::kNone);
    return team != props::team::kNone && (ffa || team != ourTeam);
  };
  sightings_ = SeeEnemies(engine_, roster_, EyesOf(*soldier, soldier->Object().GetComponentInChildren<PlayerWeapons>()),
                          isEnemy, &seen_);
  heard_ = HearShots(roster_, soldier->GetTransform().Position());
}

void Bot::Fight(FPSController& soldier, double now, float dt) {
  GameSettings& settings = Settings(engine_);
  PlayerInput& input = settings.input;
  net::NetworkClient& net = engine_.Get<net::NetworkClient>();
  auto* weapons = soldier.Object().GetComponentInChildren<PlayerWeapons>();
  const engine::Vec3 feet = soldier.GetTransform().Position();

  BotSenses senses;
  senses.now = now;
  senses.dt = dt;
  senses.position = feet;
  const Eyes eyes = EyesOf(soldier, weapons);
  senses.eye = eyes.position;
  senses.view = AnglesOf(eyes.forward);
  senses.health = OwnHealth(net);
  if (const FPSWeapon* weapon = weapons != nullptr ? weapons->currentSelectedWeapon.Get() : nullptr) {
    senses.clip = weapon->BulletsLeft();
    senses.reserve = weapon->ReserveBulletsLeft();
    senses.clipCapacity = weapon->ClipCapacity();
    senses.reloading = weapon->isReloading;
    senses.knife = weapon->IsKnife();
  } else {
    senses.weaponInHand = false;
  }
  // It looks and listens kSenseSeconds apart (well inside the quickest reaction time), in the
  // next fixed step, where the physics world has just been brought up to date; in the frames
  // between, the soldiers it saw are followed where they stand.
  if (now >= nextSense_) {
    nextSense_ = now + kSenseSeconds;
    lookDue_ = true;
  }
  FollowSightings(sightings_, seen_, senses.eye);
  senses.heardShot = heard_;
  heard_.reset();
  senses.enemies = sightings_;

  const BotIntent intent = mind_.Think(senses);
  mode_ = intent.mode;

  // --- where to go ---
  std::optional<engine::Vec3> goal = intent.goal;
  if (errand_ && glm::length(*errand_ - feet) < kErrandReach) errand_.reset();
  if (!goal && intent.mode == BotIntent::Mode::Roam) goal = errand_;
  if (intent.mode == BotIntent::Mode::Resupply) {
    float best = 1e9f;
    for (const AmmoSpot* spot : engine_.FindObjectsOfType<AmmoSpot>()) {
      const engine::Vec3 at = spot->GetTransform().Position();
      if (glm::length(at - feet) < best) best = glm::length(at - feet), goal = at;
    }
  }
  // A way is planned at most every kPlanSeconds: a moving goal does not cost a search a frame.
  const bool goalMoved = goal && (!goal_ || glm::length(*goal - *goal_) > 2);
  const bool mayPlan = now >= nextPlan_;
  if (goal && mayPlan && (goalMoved || now >= repathAt_ || path_.Arrived())) {
    WalkTo(feet, *goal, now);
  } else if (!goal && mayPlan && (path_.Arrived() || !goal_)) {
    const int here = graph_.Nearest(feet);
    const int there = graph_.RandomNodeLike(here, random_);
    if (there >= 0) WalkTo(feet, graph_.Nodes()[static_cast<std::size_t>(there)].position, now);
  }

  // --- the stick, and a jump and a new way when it has not moved ---
  const std::optional<engine::Vec3> direction = path_.Direction(feet);
  engine::Vec2 stick{0, 0};
  if (direction) stick = StickFor(*direction, senses.view.yaw);
  else if (intent.mode == BotIntent::Mode::Engage && mind_.Skill().level >= 3)
    stick = {0.7f * static_cast<float>(std::sin(now * 1.9)), 0};  // strafe while holding ground
  input.SetMoveDirection(stick);
  if (now >= stuckCheckAt_) {
    engine::Vec3 moved = feet - stuckCheckFrom_;
    moved.y = 0;
    if (glm::length(stick) > 0.5f && glm::length(moved) < kStuckDistance) {
      input.RequestJump();
      path_.Clear();
      goal_.reset();
    }
    stuckCheckAt_ = now + kStuckSeconds;
    stuckCheckFrom_ = feet;
  }

  // --- the look: at the target, else along the way (up or down a ladder) ---
  ViewAngles want = senses.view;
  if (intent.look) {
    want = *intent.look;
  } else if (direction) {
    want = {AnglesOf(*direction).yaw, 0};
    if (const std::optional<engine::Vec3> next = path_.NextPoint()) {
      const float rise = next->y - feet.y;
      if (rise > 1) want.pitch = kClimbPitch;
      if (rise < -1 && soldier.movementState == FPSController::kClimbing) want.pitch = -kClimbPitch;
    }
  }
  const ViewAngles turn = TurnTowards(senses.view, want, mind_.Skill().turnDegreesPerSecond * dt);
  const float sensitivity = look::ZoomedSensitivity(look::UsableSensitivity(settings.mouseSensitivity),
                                                    settings.currentFOV, settings.defaultFOV);
  input.SetLookDirection(sensitivity > 0 ? engine::Vec2{turn.yaw / sensitivity, turn.pitch / sensitivity}
                                         : engine::Vec2{0, 0});

  // --- the weapon ---
  input.SetFiring(intent.fire);
  if (intent.reload) input.RequestReload();
  if (intent.switchWeapon) input.RequestWeaponSwitch();
  input.SetRefilling(intent.mode == BotIntent::Mode::Resupply && goal && glm::length(*goal - feet) < kResupplyReach);
}

}  // namespace game::bots
