// The immediate-mode GUI: one frame's passes (layout and repaint) of a window holding 100
// laid-out controls.
#include "engine/gui/gui.h"

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/text/fonts.h"
#include "platform/host/host_platform.h"
#include "report.h"

void Figures_gui(bench::Report& report) {
  engine::EngineOptions options;
  options.platform = platform::HostFiles();
  options.echoLog = false;
  engine::Engine e(options);
  e.GetDisplay().SetScreenSize(1280, 720);
  e.Emplace<engine::Fonts>();
  engine::Gui& gui = e.Emplace<engine::Gui>();

  std::vector<std::string> names;
  // Gives 25 different names of equal length, from Player 10000 to Player 10888.
  for (int i = 0; i < 25; ++i) names.push_back("Player " + std::to_string(10000 + i * 37));
  std::vector<bool> ready(names.size(), false);
  engine::Vec2 scroll{0, 0};
  int clicks = 0;
  const auto draw = [&] {
    gui.Window(
        0, {215, 110, 850, 500},
        [&](int) {
          using namespace engine::layout;
          gui.Label({15, 0, 750, 35}, "Room - 25/32 - TDM");
          // The new scroll position is kept for the next pass, as each row's toggle value is
          // below, since the state lives out here and not in the draw function.
          scroll = gui.BeginScrollView(scroll, true, true, {Height(440)});
          // Each row has four controls, two labels, a toggle and a button, so 25 rows make the 100
          // in the figure's name.
          for (std::size_t i = 0; i < names.size(); ++i) {
            gui.BeginHorizontal(gui.Style("box"));
            gui.Label(names[i], {Width(260)});
            gui.Label("Ping: 42", {Width(90)});
            ready[i] = gui.Toggle(ready[i], "Ready");
            if (gui.Button("Kick", {Width(75)})) ++clicks;
            gui.EndHorizontal();
          }
          gui.EndScrollView();
        },
        "");
  };
  gui.RunGuiPasses(draw);  // warm the glyph caches and the buffers
  const double seconds = bench::Report::MedianSeconds(31, 50, [&] { gui.RunGuiPasses(draw); });
  report.Print("gui_pass_100_controls", seconds * 1e6, "us");
  // Guards the figure: a draw list with fewer than 100 entries, less than one per control, adds an
  // error line beside the time.
  if (gui.LastDrawList().size() < 100) report.Print("gui_pass_100_controls_missing_controls", 1, "error");
}
