// The HUD: one refresh and touch poll per frame with a full activity feed and chat, both
// rebuilt every frame (their texts alternate, so every line is rewritten), the damage overlay
// showing, and three fingers on the pad, the look drag and the fire button.
#include <string>
#include <vector>

#include "engine/canvas/text.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/install/engine_modules.h"
#include "game/hud/hit_indicator.h"
#include "game/hud/hud_elements.h"
#include "game/hud/hud_readout.h"
#include "game/hud/hud_refresh.h"
#include "game/hud/touch_controls.h"
#include "game/match/game_modules.h"
#include "game/settings/game_settings.h"
#include "platform/host/host_platform.h"
#include "report.h"

void Figures_hud(bench::Report& report) {
  engine::EngineOptions options;
  options.platform = platform::HostFiles();
  options.echoLog = false;
  engine::Engine e(options);
  engine::InstallEngineModules(e);
  game::InstallGameModules(e);
  e.GetDisplay().SetScreenSize(1280, 720);
  const game::GameSettings& settings = game::Settings(e);
  game::TouchLayout layout;
  // The layout passes through InitializeGUI before TouchControls is built from it; keep this
  // order.
  game::HudElements h = game::InitializeGUI(e, {}, {}, settings.actionReportsLimit, settings.chatMessagesLimit, layout);
  game::HudRefresh refresh;
  game::TouchControls touch(layout);
  game::PlayerInput input;

  // Two sets of texts, so that each frame rewrites every line.
  std::vector<std::string> names[2];
  for (int set = 0; set < 2; ++set)
    for (int i = 0; i < 20; ++i) names[set].push_back("Player " + std::to_string(10000 + i * 37 + set));
  std::vector<game::FeedLineView> feed[2];
  std::vector<game::ChatLineView> chat[2];
  for (int set = 0; set < 2; ++set) {
    // A feed line pairs name i with name i + 10 out of 20, so this limit may be at most 10; the
    // chat below uses name i alone and may go up to 20.
    for (int i = 0; i < settings.actionReportsLimit; ++i)
      feed[set].push_back({names[set][i], "[Rifle]", names[set][i + 10], {0, 0, 1, 1}, {1, 0, 0, 1}});
    for (int i = 0; i < settings.chatMessagesLimit; ++i)
      chat[set].push_back(
          {names[set][i], {0, 1, 0, 1}, "a chat line of some sixty characters, as long as a message may be", "[T]", 5});
  }
  game::HitIndicator hit;
  hit.Hit(0);
  hit.doingHitDetector = true;
  game::HudReadout in;
  in.hasSoldier = true;
  in.currentHP = 100;
  in.weapon = game::WeaponReadout{"Rifle", 30, 90};
  // The readout keeps a pointer, so hit has to live as long as the steps run.
  in.hit = &hit;
  in.cash = game::CashReadout{800, {1, 1, 1, 1}, {0, 1, 0, 1}, "+300"};
  in.roundTimeString = "04:59";
  in.currentRespawnTime = -1;
  in.timeToPurchase = 12;
  // Set once for the whole run: step swaps the lines but leaves these flags alone.
  in.updateActionReports = in.updateChatMessages = true;

  game::TouchRoom room;
  // The same 1280 by 720 goes to the display, to this room and to Refresh, and the touch positions
  // below are written for it; change them together.
  room.screenWidth = 1280;
  room.screenHeight = 720;
  room.frameSeconds = 1.0f / 60;
  room.currentFPS = 60;
  std::vector<engine::Touch> touches = {{1, {150, 150}, {0, 0}, engine::TouchPhase::Began},
                                        {2, {1000, 400}, {0, 0}, engine::TouchPhase::Began},
                                        {3, {1120, 160}, {0, 0}, engine::TouchPhase::Began}};
  // The fingers go down once, here. From then on they are Moved, so the timed steps measure held
  // fingers and not new presses.
  touch.Poll(touches, room, input);
  for (engine::Touch& t : touches) t.phase = engine::TouchPhase::Moved;

  int frame = 0;
  const auto step = [&] {
    // Alternates 0, 1, 0, 1. Set 0 has a crosshair gap of 0 and the first finger at x 150; set 1
    // has a gap of 3 and that finger at x 190.
    const int set = frame++ & 1;
    in.actionReports = feed[set];
    in.chatMessages = chat[set];
    in.crosshairGap = static_cast<float>(set) * 3;
    touches[0].position.x = 150.0f + static_cast<float>(set) * 40;
    touches[1].position.y = 400.0f + static_cast<float>(set) * 10;
    refresh.Refresh(in, h, 1280, 720, 720);
    touch.Poll(touches, room, input);
  };
  // One untimed step first, so that the first fill of the feed and chat stays out of the figure.
  step();
  const double seconds = bench::Report::MedianSeconds(31, 200, step);
  report.Print("hud_refresh_full_feed", seconds * 1e6, "us");
  // Checks that the work was really done: the last chat line must hold text and the input must
  // report firing, or an error line joins the time.
  if (h.chatMessages.empty() || h.chatMessages.back().mainText->text.empty() || !input.mobileFiring())
    report.Print("hud_refresh_full_feed_not_shown", 1, "error");
}
