// The HUD in a room: built on the round controller's object, refreshed from the room's owners,
// and driving the soldier and the buy window by touch.
#include <gtest/gtest.h>

#include "engine/canvas/text.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "game/hud/room_ui.h"
#include "game/player/fps_controller.h"
#include "game/player/soldier_damage.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "testing/match/room_fixture.h"

namespace game::testing {
namespace {

class HudTest : public RoomFixture {
 protected:
  static const RoomUI& Hud(engine::Engine& peer) {
    const RoomUI* hud = Rc(peer).GetComponent<RoomUI>();
    EXPECT_NE(hud, nullptr);
    return *hud;
  }
  static std::string Shown(const engine::Ref<engine::Text>& t) { return t.Get() != nullptr ? t->text : "(none)"; }
  // Joins, closes the scoreboard and waits for the soldier of `team`.
  engine::Engine& Spawned(const std::string& name, int team) {
    engine::Engine& peer = Join(name);
    Rc(peer).PrepareRespawn(team, true);
    EXPECT_TRUE(RunUntil([&] { return Rc(peer).Life().ourPlayer().Alive(); }, 10));
    if (Rc(peer).Windows().IsOpen(RoomWindow::Scoreboard)) TapKey(peer, engine::Key::Tab);
    Run(0.1);
    return peer;
  }
};

TEST_F(HudTest, TheHudShowsTheRoomAndTheSoldiersLife) {
  engine::Engine& a = Join("Ann");
  const RoomUI& hud = Hud(a);
  ASSERT_TRUE(hud.Built());
  EXPECT_EQ(hud.Elements().mainCanvas->Name(), "Canvas");
  EXPECT_EQ(Shown(hud.Elements().hpText), "");  // no soldier yet
  EXPECT_EQ(Shown(hud.Elements().buyMenuText.mainText), "Tap here to open Buy Menu\n");
  EXPECT_EQ(Shown(hud.Elements().roundTimeText), Rc(a).Round().roundTimeString);
  Rc(a).PrepareRespawn(props::team::kA, true);
  Run(0.5);
  EXPECT_EQ(Shown(hud.Elements().respawnTimeText.mainText).rfind("You will respawn in: ", 0), 0u);
  // The feed line of the team choice.
  bool choiceShown = false;
  for (const ShadowedText& line : hud.Elements().actionReports)
    choiceShown = choiceShown || Shown(line.textShadow) == "Ann joined Swat";
  EXPECT_TRUE(choiceShown);
  ASSERT_TRUE(RunUntil([&] { return Rc(a).Life().ourPlayer().Alive(); }, 10));
  Run(0.1);
  const std::int32_t ann = Net(a).LocalActor();
  SetPlayerInt(a, ann, props::kPlayerHP, 73);
  Run(0.1);
  EXPECT_EQ(Shown(hud.Elements().hpText), "73 HP");
  // Below 0 until the death arrives, it shows as 0.
  SetPlayerInt(a, ann, props::kPlayerHP, -20);
  Run(0.1);
  EXPECT_EQ(Shown(hud.Elements().hpText), "0 HP");
  EXPECT_EQ(Shown(hud.Elements().respawnTimeText.mainText), "");
  EXPECT_TRUE(hud.Elements().crosshairRoot->ActiveSelf());
  // The soldier's death flag empties the soldier's texts and hides the crosshair.
  SoldierDamage* damage = Rc(a).Life().ourPlayer().Get()->GetComponent<SoldierDamage>();
  ASSERT_NE(damage, nullptr);
  damage->playerKilled = true;
  Run(0.05);
  EXPECT_EQ(Shown(hud.Elements().hpText), "");
  EXPECT_FALSE(hud.Elements().crosshairRoot->ActiveSelf());
}

TEST_F(HudTest, ThePadDrivesTheSoldierAndTheBuyPromptOpensTheBuyWindow) {
  engine::Engine& a = Spawned("Ann", props::team::kA);
  ASSERT_FALSE(Settings(a).input.menuOpened());
  engine::GameObject* soldier = Rc(a).Life().ourPlayer().Get();
  ASSERT_NE(soldier, nullptr);
  const FPSController* controller = soldier->GetComponent<FPSController>();
  ASSERT_NE(controller, nullptr);
  engine::Input& input = a.GetInput();
  input.BeginTouch(1, {160, 160});  // the knob's centre
  Run(0.05);
  input.MoveTouch(1, {160, 240});  // 80 px up: full deflection forward
  Run(0.05);
  EXPECT_EQ(Settings(a).input.moveDirection(), engine::Vec2(0, 1));
  EXPECT_EQ(controller->inputSet, engine::Vec2(0, 1));  // the soldier's controller takes it
  input.EndTouch(1);
  Run(0.05);
  EXPECT_EQ(Settings(a).input.moveDirection(), engine::Vec2(0, 0));
  EXPECT_EQ(controller->inputSet, engine::Vec2(0, 0));

  // The buy prompt lies in the bottom centre, 99 to 144 px up; within the purchase time it
  // toggles the buy window, and a tap while it is open is refused like any other.
  ASSERT_GE(Rc(a).Life().timeToPurchase(), 1);
  const float centre = static_cast<float>(a.GetDisplay().Width() / 2);
  input.BeginTouch(2, {centre, 120});
  Run(0.05);
  EXPECT_TRUE(Rc(a).Windows().IsOpen(RoomWindow::Buy));
  input.EndTouch(2);
  Run(0.05);
  input.BeginTouch(3, {centre, 120});
  Run(0.05);
  EXPECT_TRUE(Rc(a).Windows().IsOpen(RoomWindow::Buy));  // the window holds the input
  input.EndTouch(3);
  Run(0.05);
}

}  // namespace
}  // namespace game::testing
