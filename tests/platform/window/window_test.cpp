// The desktop client as a player meets it, under a virtual X server: what the menu shows, what a
// map shows, and a real click (XTEST events from xdotool) going through the window.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "tests/platform/window/window_images.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using namespace window_test;
using e2e::Child;

constexpr int kWindowW = 1280, kWindowH = 720;
// The skin's button face and the white of its label (content/data/skin.json).
const engine::Vec3 kButtonFace = Bytes({0.13f, 0.2f, 0.26f});

// The Harbour map's look (content/data/maps/harbour.json) and its concrete
// (content/data/surfaces.json: a speckle of two greys under a white material).
const engine::Vec3 kHarbourSky = Bytes({0.55f, 0.72f, 0.9f});
constexpr engine::Vec3 kHarbourAmbient{0.4f, 0.42f, 0.46f};
constexpr engine::Vec3 kHarbourSun{1.0f * 1.05f, 0.96f * 1.05f, 0.88f * 1.05f};
constexpr float kHarbourSunPitchDegrees = 48;
constexpr engine::Vec3 kConcreteMean{0.6f, 0.6f, 0.59f};

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "skarnhold-window-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string WriteScript(const std::string& text) const {
    const std::string path = Path("script.txt");
    std::ofstream(path) << text;
    return path;
  }
  static std::vector<std::string> Client(std::vector<std::string> more) {
    std::vector<std::string> args{CLIENT_PATH, "--store", "none", "--seed", "3", "--screen", "1280x720"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  fs::path dir_;
};

std::string Which(const std::string& program) {
  const char* env = std::getenv("PATH");
  std::stringstream path(std::string(env != nullptr ? env : "/usr/bin"));
  for (std::string d; std::getline(path, d, ':');) {
    const fs::path p = fs::path(d) / program;
    if (access(p.c_str(), X_OK) == 0) return p.string();
  }
  return program;
}

// Runs xdotool to the end; its output.
std::string Xdotool(const std::vector<std::string>& args, int* exitCode = nullptr) {
  std::vector<std::string> argv;
  argv.reserve(args.size() + 1);
  argv.push_back(Which("xdotool"));
  for (const std::string& a : args) argv.push_back(a);
  Child tool(argv);
  const int rc = tool.Wait(60);
  if (exitCode != nullptr) *exitCode = rc;
  return tool.Output();
}

// The number of pixels in a window rectangle whose every channel is above `level`.
int BrightPixels(const Image& image, engine::Vec2 from, engine::Vec2 to, float level) {
  int n = 0;
  for (int y = static_cast<int>(from.y); y < static_cast<int>(to.y); ++y) {
    for (int x = static_cast<int>(from.x); x < static_cast<int>(to.x); ++x) {
      const engine::Vec3 c = image.At(x, y);
      if (c.x > level && c.y > level && c.z > level) ++n;
    }
  }
  return n;
}

TEST_F(Window, MenuShowsTheSkinAndItsText) {
  Child client(
      Client({"--max-frames", "30", "--no-sound", "--screenshot", Path("menu.png"), "--trace", Path("menu.jsonl")}));
  ASSERT_EQ(client.Wait(240), 0) << client.Output();
  const std::optional<Image> shot = LoadPng(Path("menu.png"));
  ASSERT_TRUE(shot.has_value());
  ASSERT_EQ(shot->width, kWindowW);
  ASSERT_EQ(shot->height, kWindowH);
  const auto trace = ReadTrace(Path("menu.jsonl"));
  int rw = 0, rh = 0;
  LastResolution(trace, rw, rh);
  ASSERT_GT(rw, 0);
  const auto controls = ControlsShowing(trace, "Save");
  const Control* save = Find(controls, "Save");
  ASSERT_NE(save, nullptr) << "the profile window was not shown";
  const engine::Rect& r = save->rect;

  // The face, left of the label, in the skin's colour; the label's white in the middle.
  const engine::Vec2 face = RenderToWindow({r.x + r.width * 0.12f, r.y + r.height * 0.5f}, rw, rh, kWindowW, kWindowH);
  EXPECT_TRUE(Near(shot->At(static_cast<int>(face.x), static_cast<int>(face.y)), kButtonFace, 14))
      << "at " << face.x << "," << face.y;
  const engine::Vec2 from = RenderToWindow({r.x + r.width * 0.25f, r.y + 2}, rw, rh, kWindowW, kWindowH);
  const engine::Vec2 to = RenderToWindow({r.x + r.width * 0.75f, r.yMax() - 2}, rw, rh, kWindowW, kWindowH);
  EXPECT_GT(BrightPixels(*shot, from, to, 200), 15) << "no label on the button";
  // Nothing bright on the face beside the label.
  const engine::Vec2 leftFrom = RenderToWindow({r.x + 3, r.y + 3}, rw, rh, kWindowW, kWindowH);
  const engine::Vec2 leftTo = RenderToWindow({r.x + r.width * 0.2f, r.yMax() - 3}, rw, rh, kWindowW, kWindowH);
  EXPECT_EQ(BrightPixels(*shot, leftFrom, leftTo, 200), 0);
}

TEST_F(Window, TheMenuFliesOverTheHarbourBehindItsWindows) {
  // Two runs alike but for their length, a second apart on the flying camera's path.
  const char* frames[] = {"30", "90"};
  std::optional<Image> shots[2];
  for (int i = 0; i < 2; ++i) {
    const std::string png = Path("flight" + std::to_string(i) + ".png");
    Child client(Client({"--max-frames", frames[i], "--no-sound", "--screenshot", png}));
    ASSERT_EQ(client.Wait(240), 0) << client.Output();
    shots[i] = LoadPng(png);
    ASSERT_TRUE(shots[i].has_value());
  }
  // The windows stand still; the harbour behind them moves.
  int moved = 0, total = 0;
  for (int y = 0; y < kWindowH; y += 2) {
    for (int x = 0; x < kWindowW; x += 2, ++total) moved += Near(shots[0]->At(x, y), shots[1]->At(x, y), 8) ? 0 : 1;
  }
  EXPECT_GT(moved, total / 20) << moved << " of " << total << " sampled pixels changed";
  // The backdrop is drawn: not the old plain menu background everywhere behind the windows.
  const engine::Vec3 plain = Bytes({0.04f, 0.06f, 0.08f});
  EXPECT_LT(ShareNear(*shots[1], {0, 0}, {static_cast<float>(kWindowW), 40}, plain, 6), 0.5f);
}

TEST_F(Window, AMapShowsItsSkyAndLitGroundFromTheWelcomeCamera) {
  const std::string script = WriteScript(
      "waitfor \"Player Profile\" 60\n"
      "clear 1\n"
      "type 1 \"Ann\"\n"
      "press \"Save\"\n"
      "waitfor \"Play Now\" 60\n"
      "press \"Play Now\"\n"
      "waitfor \"Create New Room\" 120\n"
      "press \"Create New Room\"\n"
      "waitfor \"Create\" 60\n"
      "press \"Create\"\n"
      "waitscene Harbour 120\n"
      "waitfor \"Swat\" 60\n"
      "quit\n");
  Child client(Client(
      {"--no-sound", "--max-time", "600", "--script", script, "--screenshot", Path("map.png"), "--frame-figures"}));
  ASSERT_EQ(client.Wait(240), 0) << client.Output();
  const std::optional<Image> shot = LoadPng(Path("map.png"));
  ASSERT_TRUE(shot.has_value());

  // The welcome camera looks down from above the south wall, its upper edge at the horizon: the
  // top rows are the sky's clear colour (no fog there, that is for surfaces), the bottom rows
  // the concrete ground, textured, lit by ambient and sun. The room's window covers the middle,
  // and the HUD's round time (top centre) and activity feed (top right) the rest of the top rows.
  const engine::Vec2 skyFrom{0, 2}, skyTo{kWindowW * 0.4f, 40};
  EXPECT_GT(ShareNear(*shot, skyFrom, skyTo, kHarbourSky, 4), 0.98f)
      << "sky median red " << MedianColour(*shot, skyFrom, skyTo).x;
  const float sunOnGround = std::sin(kHarbourSunPitchDegrees * 3.14159265f / 180);
  const engine::Vec3 lit = kHarbourAmbient + kHarbourSun * sunOnGround;
  const engine::Vec3 ground = Bytes({std::min(1.0f, kConcreteMean.x * lit.x), std::min(1.0f, kConcreteMean.y * lit.y),
                                     std::min(1.0f, kConcreteMean.z * lit.z)});
  const engine::Vec2 groundFrom{0, kWindowH - 40.0f}, groundTo{static_cast<float>(kWindowW), kWindowH - 2.0f};
  const engine::Vec3 median = MedianColour(*shot, groundFrom, groundTo);
  EXPECT_TRUE(Near(median, ground, 16)) << "ground " << median.x << "," << median.y << "," << median.z << " against "
                                        << ground.x << "," << ground.y << "," << ground.z;
  // The speckle shows: the ground is not one flat colour.
  EXPECT_LT(ShareNear(*shot, groundFrom, groundTo, median, 1), 0.9f);
  // Harbour's two dozen boxes wear three surface looks: instanced, they take a few draw calls.
  const std::string& out = client.Output();
  const std::size_t at = out.find("window_scene_draw_calls ");
  ASSERT_NE(at, std::string::npos) << out;
  const int calls = std::atoi(out.c_str() + at + std::string("window_scene_draw_calls ").size());
  EXPECT_GE(calls, 3);
  EXPECT_LE(calls, 8);
}

// The window's size in pixels as the X server has it; 0 x 0 when unknown.
void WindowSize(const std::string& window, int& width, int& height) {
  width = height = 0;
  std::stringstream out(Xdotool({"getwindowgeometry", "--shell", window}));
  for (std::string line; std::getline(out, line);) {
    if (line.rfind("WIDTH=", 0) == 0) width = std::atoi(line.c_str() + 6);
    if (line.rfind("HEIGHT=", 0) == 0) height = std::atoi(line.c_str() + 7);
  }
}

// Waits up to `seconds` for the window to have the size; whether it came.
bool WaitForSize(const std::string& window, int width, int height, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int w = 0, h = 0;
  do {
    WindowSize(window, w, h);
    if (w == width && h == height) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

// The full-screen state of the trace's last display line; nothing before the first.
std::optional<bool> LastFullScreen(const std::vector<engine::Data>& trace) {
  std::optional<bool> full;
  for (const engine::Data& line : trace) {
    const engine::Data* type = line.Find("type");
    const engine::Data* value = line.Find("fullScreen");
    if (type != nullptr && type->AsString() == "display" && value != nullptr) full = value->AsBool();
  }
  return full;
}

TEST_F(Window, F11TogglesFullScreenAndAResizedWindowKeepsTheGamesShape) {
  Child client(Client(
      {"--no-sound", "--max-time", "600", "--trace", Path("resize.jsonl"), "--screenshot", Path("resized.png")}));
  ASSERT_TRUE(client.Started());
  std::string window = Xdotool({"search", "--sync", "--name", "^Skarnhold$"});
  window = window.substr(0, window.find('\n'));
  ASSERT_FALSE(window.empty()) << client.Output();
  Xdotool({"windowfocus", "--sync", window});
  auto waitForFullScreen = [&](bool want) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      if (LastFullScreen(ReadTrace(Path("resize.jsonl"))) == want) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  // The menu asks for full screen; each F11 through the keyboard turns it over.
  ASSERT_TRUE(waitForFullScreen(true)) << client.Output();
  for (const bool want : {false, true, false}) {
    Xdotool({"key", "F11"});
    ASSERT_TRUE(waitForFullScreen(want)) << "F11 did not make full screen " << want;
  }

  // Narrower than the game's shape: the game keeps it, with bars left and right. (With no
  // window manager on the virtual server, full screen itself cannot be seen in the window's size.)
  Xdotool({"windowsize", window, "1000", "500"});
  ASSERT_TRUE(WaitForSize(window, 1000, 500, 20));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  client.Signal(SIGTERM);
  ASSERT_EQ(client.Wait(120), 0) << client.Output();

  const std::optional<Image> shot = LoadPng(Path("resized.png"));
  ASSERT_TRUE(shot.has_value());
  ASSERT_EQ(shot->width, 1000);
  ASSERT_EQ(shot->height, 500);
  int rw = 0, rh = 0;
  LastResolution(ReadTrace(Path("resize.jsonl")), rw, rh);
  ASSERT_GT(rw, 0);
  // The render area is 500 tall and as wide as the game's shape makes it, centred.
  const float areaWidth = 500.0f * static_cast<float>(rw) / static_cast<float>(rh);
  const float bar = (1000.0f - areaWidth) / 2;
  ASSERT_GT(bar, 10);
  const engine::Vec3 black{0, 0, 0};
  EXPECT_EQ(ShareNear(*shot, {0, 0}, {bar - 2, 500}, black, 0), 1.0f);
  EXPECT_EQ(ShareNear(*shot, {1000 - bar + 2, 0}, {1000, 500}, black, 0), 1.0f);
  EXPECT_LT(ShareNear(*shot, {bar + 2, 0}, {1000 - bar - 2, 500}, black, 0), 0.05f) << "the game is not drawn there";
}

// What tools/play starts where there is a display: the window's peer takes itself into a room of
// its own and bots in the same process fill it. The window's trace shows the room, each bot
// joining it and taking a side, and each bot's soldier set up in the window's scene, where it is
// drawn; then the run ends on its time limit and the window closes cleanly.
TEST_F(Window, TheWindowWithBotsOpensARoomThatTheBotsFill) {
  constexpr int kBots = 3;
  Child client(Client({"--bots", std::to_string(kBots), "--skill", "3", "--mode", "TDM", "--max-time", "45",
                       "--no-sound", "--trace", Path("bots.jsonl")}));
  ASSERT_EQ(client.Wait(280), 0) << client.Output();
  EXPECT_EQ(client.Output().find("error"), std::string::npos) << client.Output();
  const auto trace = ReadTrace(Path("bots.jsonl"));
  const auto str = [](const engine::Data& d, const char* key) {
    const engine::Data* v = d.Find(key);
    return v != nullptr && v->IsString() ? v->AsString() : std::string();
  };
  const auto num = [](const engine::Data& d, const char* key) {
    const engine::Data* v = d.Find(key);
    return v != nullptr && v->IsNumber() ? v->AsNumber() : -1.0;
  };
  std::string room;
  std::map<std::string, double> actors;  // bot name -> actor
  std::set<std::string> sided;  // bots with a team
  std::set<double> copies;  // owners of soldier copies in the window's scene
  for (const engine::Data& e : trace) {
    const std::string type = str(e, "type");
    if (type == "room" && !str(e, "joined").empty()) room = str(e, "joined");
    if (type != "player" && type != "copy") continue;
    if (type == "copy") {
      copies.insert(num(e, "owner"));
      continue;
    }
    const std::string name = str(e, "name");
    if (name.rfind("Bot ", 0) != 0) continue;
    actors[name] = num(e, "actor");
    const engine::Data* props = e.Find("props");
    const engine::Data* team = props != nullptr ? props->Find("Team") : nullptr;
    if (team != nullptr && team->AsNumber() > 0) sided.insert(name);
  }
  EXPECT_EQ(room, "Bot Room");
  ASSERT_EQ(actors.size(), static_cast<std::size_t>(kBots));
  for (const auto& [name, actor] : actors) {
    EXPECT_TRUE(sided.count(name)) << name << " took no side";
    EXPECT_TRUE(copies.count(actor)) << name << "'s soldier never appeared in the window's scene";
  }
}

TEST_F(Window, WithNoDisplayTheClientSaysSoAndPointsToHeadless) {
  std::vector<std::string> args{"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"};
  for (const std::string& a : Client({"--max-frames", "5", "--no-sound"})) args.push_back(a);
  Child client(args);
  EXPECT_EQ(client.Wait(120), 2);
  EXPECT_NE(client.Output().find("the window cannot open"), std::string::npos) << client.Output();
  EXPECT_NE(client.Output().find("skarnhold --headless"), std::string::npos) << client.Output();
}

TEST_F(Window, AClickThroughTheWindowReachesTheRoomBrowser) {
  const std::string script = WriteScript(
      "waitfor \"Player Profile\" 120\n"
      "clear 1\n"
      "type 1 \"Cleo\"\n"
      "press \"Save\"\n"
      "waitfor \"Play Now\" 120\n"
      "waitfor \"Create New Room\" 240\n"
      "quit\n");
  Child client(Client({"--no-sound", "--max-time", "600", "--script", script, "--trace", Path("click.jsonl")}));
  ASSERT_TRUE(client.Started());

  auto waitForLabel = [&](const std::string& label, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (const Control* c = Find(ControlsShowing(ReadTrace(Path("click.jsonl")), label), label)) return *c;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return Control{};
  };
  const Control playNow = waitForLabel("Play Now", 180);
  ASSERT_EQ(playNow.text, "Play Now") << client.Output();
  int rw = 0, rh = 0;
  LastResolution(ReadTrace(Path("click.jsonl")), rw, rh);
  ASSERT_GT(rw, 0);

  std::string window = Xdotool({"search", "--sync", "--name", "^Skarnhold$"});
  window = window.substr(0, window.find('\n'));
  ASSERT_FALSE(window.empty());
  Xdotool({"windowfocus", "--sync", window});
  const engine::Vec2 at = RenderToWindow(
      {playNow.rect.x + playNow.rect.width / 2, playNow.rect.y + playNow.rect.height / 2}, rw, rh, kWindowW, kWindowH);
  int moved = -1;
  Xdotool(
      {"mousemove", "--window", window, std::to_string(static_cast<int>(at.x)), std::to_string(static_cast<int>(at.y))},
      &moved);
  ASSERT_EQ(moved, 0);
  // Down and up a little apart, so that they fall in different frames however loaded the machine.
  Xdotool({"mousedown", "1"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Xdotool({"mouseup", "1"});

  EXPECT_EQ(client.Wait(300), 0) << client.Output();
  EXPECT_FALSE(ControlsShowing(ReadTrace(Path("click.jsonl")), "Create New Room").empty());
}

}  // namespace
