// The connect menu's room browser: one whole frame (all GUI passes) of a peer whose list shows
// 20 and 100 rooms.
#include <string>

#include "bench_engine.h"
#include "engine/core/engine.h"
#include "engine/core/frame_driver.h"
#include "engine/gui/gui.h"
#include "engine/store/key_value_store.h"
#include "game/match/connect_menu.h"
#include "game/settings/game_settings.h"
#include "game/windows/setup_gui_styles.h"
#include "report.h"

namespace {

// Seconds for one frame of the menu. Each call builds its own engine and menu, so the 100-room run
// starts without the layouts or rooms of the 20-room one.
double BrowserFrameSeconds(int rooms) {
  engine::Engine e(bench::QuietOptions());
  bench::InstallModules(e);
  e.GetDisplay().SetScreenSize(1920, 1080);
  e.Store().SetString("PlayerName", "Bench");
  game::SetupGUIStyles::Apply(game::Settings(e).Styles(), nullptr, "close", "close-hover");
  engine::GameObject* object = e.CreateObject("ConnectMenu");
  game::ConnectMenu* menu = object->AddComponent<game::ConnectMenu>();
  menu->availableMaps = {{"Harbour", ""}, {"Foundry", ""}};
  engine::FrameDriver driver(e, 1.0 / 60);
  driver.Tick();
  // Window and rooms are filled in after the first tick, so nothing the menu does in that frame
  // can overwrite them.
  menu->currentWindow = game::CurrentWindow::PlayNow;
  for (int i = 0; i < rooms; ++i) {
    net::RoomInfo room;
    room.name = "Room " + std::to_string(i);
    // Runs from 0 to 9 of 10, so no room in the list is full.
    room.players = i % 10;
    room.maxPlayers = 10;
    // Maps alternate and every third room is FFA, a mix that repeats after six rooms: room 0 is
    // Foundry/FFA, room 1 Harbour/TDM, room 3 Harbour/FFA.
    room.properties.Set("MapName", net::Value(i % 2 ? "Harbour" : "Foundry"));
    room.properties.Set("GameMode", net::Value(i % 3 ? "TDM" : "FFA"));
    menu->availableRooms.push_back(std::move(room));
  }
  menu->totalRooms = rooms;
  for (int i = 0; i < 10; ++i) driver.Tick();  // warm: layouts and glyph caches
  return bench::Report::MedianSeconds(21, 20, [&] { driver.Tick(); });
}

}  // namespace

void Figures_lobby(bench::Report& report) {
  for (int rooms : {20, 100})
    report.Print("lobby_browser_frame_" + std::to_string(rooms) + "_rooms", BrowserFrameSeconds(rooms) * 1e6, "us");
}
