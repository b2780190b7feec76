/*
 * Drives the options window through its drawn controls and follows each setting through three
 * places: the window's fields, the values in effect (display and game settings) and the key-value
 * store. Changes take effect within frames, but reach the store only through Save. The helpers
 * seed a store, open the window, find an arrow by its row and click it; frames must run after each
 * input before its result can be read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "../lobby/lobby_fixture.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/store/key_value_store.h"
#include "game/match/connect_menu.h"
#include "game/match/room_controller.h"
#include "game/settings/game_settings.h"
#include "game/windows/options_settings.h"
#include "testing/match/match_harness.h"

namespace game {
namespace {

using testing::MatchHarness;
using testing::Peer;
using testing::PeerOptions;

// Fills the store before the peer starts. The fill function may be empty, as with WithStore({}),
// which leaves only the player name stored. It runs after the name is set, so it could replace
// that too. The hook keeps its own copy of it.
PeerOptions WithStore(std::function<void(engine::KeyValueStore&)> fill) {
  PeerOptions o;
  o.beforeStart = [fill](engine::Engine& e) {
    e.Store().SetString("PlayerName", "Opal");
    if (fill) fill(e.Store());
  };
  return o;
}

// Opens the options from the menu's main window.
void OpenOptions(MatchHarness& match, Peer& peer) {
  // A failing ASSERT returns from this helper only, not from the test that called it.
  ASSERT_TRUE(match.RunUntilShown(peer, "Play Now", 1));
  ASSERT_TRUE(match.PressAndRun(peer, "Options"));
  // The menu enables the window in the frame after the press; it draws from the next one.
  ASSERT_TRUE(match.RunUntilShown(peer, "Mouse Sensitivity", 0.1));
}

// The arrow button at a window position of the options window.
const engine::GuiDrawCommand* Arrow(Peer& peer, float windowY, const std::string& text) {
  // The same "<" and ">" texts appear in more than one row, so the text alone does not identify a
  // button. Window id and depth keep other windows' buttons out, and the height inside the window
  // picks the row: 70 for the resolution, 130 for the quality. Returns null when nothing matches.
  for (const auto& c : peer.Controls())
    if (c.kind == engine::GuiControlKind::Button && c.text == text && c.windowId == OptionsSettings::kWindowId &&
        c.depth == OptionsSettings::kDepth) {
      const engine::GuiDrawCommand* window = nullptr;
      for (const auto& w : peer.Controls())
        if (w.kind == engine::GuiControlKind::Window && w.windowId == OptionsSettings::kWindowId) window = &w;
      // Control rectangles are in screen coordinates, so the window's own y is taken off first.
      // The comparison is exact, so windowY must be the offset the window really uses.
      if (window != nullptr && c.rect.y - window->rect.y == windowY) return &c;
    }
  return nullptr;
}

// Clicks the centre of the control, then runs two frames so the press is handled and callers see
// the result. It does not look at whether the control is enabled, which lets a test click a
// disabled arrow on purpose.
void Click(MatchHarness& match, Peer& peer, const engine::GuiDrawCommand* c) {
  ASSERT_NE(c, nullptr);
  peer.ClickAt({c->rect.x + c->rect.width / 2, c->rect.y + c->rect.height / 2});
  match.Frames(2);
}

TEST(OptionsWindow, FirstStartUsesTheMiddleLevelAndDefaultSensitivity) {
  MatchHarness match;
  Peer& peer = match.AddPeer(WithStore({}));
  OpenOptions(match, peer);
  OptionsSettings* options = peer.Find<OptionsSettings>();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->availableQualities.size(), 6u);
  // Six levels have the indices 0 to 5, and 6 / 2 = 3 is the one shown as "High".
  EXPECT_EQ(options->selectedQuality, 3);
  EXPECT_EQ(peer.Engine().GetDisplay().QualityLevel(), 3);
  EXPECT_TRUE(peer.Shows("High"));
  EXPECT_FLOAT_EQ(options->mouseSensitivity, 1.5f);
  // The window's field and the value the game uses are separate, so both are checked.
  EXPECT_FLOAT_EQ(peer.Settings().mouseSensitivity, 1.5f);
  EXPECT_TRUE(peer.Shows("1.50"));
  // The resolution line shows the screen's size, with both arrows disabled.
  EXPECT_TRUE(peer.Shows("1080 x 607"));
  for (const char* arrow : {"<", ">"}) {
    const engine::GuiDrawCommand* a = Arrow(peer, 70, arrow);
    ASSERT_NE(a, nullptr) << arrow;
    EXPECT_FALSE(a->enabled) << arrow;
  }
}

TEST(OptionsWindow, QualityArrowsStopAtBothEndsAndApplyAtOnce) {
  MatchHarness match;
  Peer& peer = match.AddPeer(WithStore({}));
  OpenOptions(match, peer);
  engine::Display& display = peer.Engine().GetDisplay();
  // The start level is 3, so three clicks land exactly on 0, where the left arrow must turn itself
  // off. The arrow is looked up again for each click because every click runs frames.
  for (int i = 0; i < 3; ++i) Click(match, peer, Arrow(peer, 130, "<"));
  EXPECT_EQ(display.QualityLevel(), 0);
  EXPECT_TRUE(peer.Shows("Very Low"));
  EXPECT_FALSE(Arrow(peer, 130, "<")->enabled);
  EXPECT_TRUE(Arrow(peer, 130, ">")->enabled);
  // Five steps up from 0 reach 5, the last of the six levels.
  for (int i = 0; i < 5; ++i) Click(match, peer, Arrow(peer, 130, ">"));
  EXPECT_EQ(display.QualityLevel(), 5);
  EXPECT_TRUE(peer.Shows("Ultra"));
  EXPECT_FALSE(Arrow(peer, 130, ">")->enabled);
  Click(match, peer, Arrow(peer, 130, ">"));  // disabled: nothing happens
  EXPECT_EQ(display.QualityLevel(), 5);
}

TEST(OptionsWindow, SliderEndShowsSevenAndTheLookUsesIt) {
  MatchHarness match;
  Peer& peer = match.AddPeer(WithStore({}));
  OpenOptions(match, peer);
  const engine::GuiDrawCommand* slider = nullptr;
  for (const auto& c : peer.Controls())
    if (c.kind == engine::GuiControlKind::Slider) slider = &c;
  ASSERT_NE(slider, nullptr);
  // The slider runs from 0.1 to 7, so the default 1.5 lies at (1.5 - 0.1) / 6.9, about 0.2 of its
  // width. The drag therefore starts close to the handle.
  const engine::Vec2 from{slider->rect.x + slider->rect.width * 0.2f, slider->rect.y + slider->rect.height / 2};
  // Released 40 beyond the right end, so the value has to stop at the maximum instead of running
  // past it.
  const engine::Vec2 to{slider->rect.x + slider->rect.width + 40, from.y};
  peer.Drag(from, to);
  match.Frames(2);
  EXPECT_TRUE(peer.Shows("7.00"));
  EXPECT_FLOAT_EQ(peer.Settings().mouseSensitivity, 7.0f);
}

TEST(OptionsWindow, CloseKeepsChangesUntilRestartAndSaveStoresThem) {
  MatchHarness match;
  // 2.25 differs from the default 1.5, so seeing it in the window proves it was read from the
  // store.
  Peer& first = match.AddPeer(WithStore([](engine::KeyValueStore& s) { s.SetFloat("MouseSensitivity", 2.25f); }));
  OpenOptions(match, first);
  EXPECT_TRUE(first.Shows("2.25"));
  OptionsSettings* options = first.Find<OptionsSettings>();
  ASSERT_NE(options, nullptr);
  options->mouseSensitivity = 4.0f;  // as a drag would leave it
  // One step down from the default level 3 gives 2. The frames run by the click also carry the
  // sensitivity set above into the game settings.
  Click(match, first, Arrow(first, 130, "<"));
  match.Frames(1);
  EXPECT_FLOAT_EQ(first.Settings().mouseSensitivity, 4.0f);
  // The close button is recognised by its style together with the window id.
  const engine::GuiDrawCommand* close = nullptr;
  for (const auto& c : first.Controls())
    if (c.style == "closeButtonStyle" && c.windowId == OptionsSettings::kWindowId) close = &c;
  Click(match, first, close);
  ConnectMenu* menu = first.Find<ConnectMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->currentWindow, CurrentWindow::Main);
  EXPECT_FALSE(options->Enabled());
  EXPECT_FLOAT_EQ(first.Settings().mouseSensitivity, 4.0f);  // still in effect
  EXPECT_EQ(first.Engine().GetDisplay().QualityLevel(), 2);
  // Closing must not write: the old sensitivity is still stored, and Quality, which was never
  // stored, still has no key.
  EXPECT_FLOAT_EQ(first.Store().GetFloat("MouseSensitivity"), 2.25f);
  EXPECT_FALSE(first.Store().HasKey("Quality"));

  // "Save" stores both; a restart with that store brings them back.
  ASSERT_TRUE(match.PressAndRun(first, "Options"));
  ASSERT_TRUE(match.RunUntilShown(first, "Save", 0.1));
  ASSERT_TRUE(match.PressAndRun(first, "Save"));
  EXPECT_EQ(first.Store().GetInt("Quality"), 2);
  EXPECT_FLOAT_EQ(first.Store().GetFloat("MouseSensitivity"), 4.0f);
  // Save also leads back to the main window, just as closing does.
  EXPECT_EQ(menu->currentWindow, CurrentWindow::Main);

  // A restart is played by a new peer whose store is filled with the values just saved; the first
  // peer's store is not handed over.
  Peer& restarted = match.AddPeer(WithStore([](engine::KeyValueStore& s) {
    s.SetInt("Quality", 2);
    s.SetFloat("MouseSensitivity", 4.0f);
  }));
  OpenOptions(match, restarted);
  EXPECT_EQ(restarted.Engine().GetDisplay().QualityLevel(), 2);
  EXPECT_TRUE(restarted.Shows("Medium"));
  EXPECT_TRUE(restarted.Shows("4.00"));
}

TEST(OptionsWindow, AChangeClosedWithoutSaveStaysInEffectInTheMapAndBackInTheMenu) {
  MatchHarness match;
  // The stored 4 and 2.25 differ from the 3 and 4.0 set below. A window that read the store again
  // on creation would bring the old values back.
  Peer& peer = match.AddPeer(WithStore([](engine::KeyValueStore& s) {
    s.SetInt("Quality", 4);
    s.SetFloat("MouseSensitivity", 2.25f);
  }));
  OpenOptions(match, peer);
  OptionsSettings* options = peer.Find<OptionsSettings>();
  ASSERT_NE(options, nullptr);
  options->mouseSensitivity = 4.0f;  // as a drag would leave it
  Click(match, peer, Arrow(peer, 130, "<"));
  // Checked before moving on, because the later comparisons mean nothing if the click had no
  // effect.
  ASSERT_EQ(peer.Engine().GetDisplay().QualityLevel(), 3);
  const engine::GuiDrawCommand* close = nullptr;
  for (const auto& c : peer.Controls())
    if (c.style == "closeButtonStyle" && c.windowId == OptionsSettings::kWindowId) close = &c;
  Click(match, peer, close);

  // Entering a map creates the room's options window: it starts from what is in effect.
  lobby_test::CreateRoom(match, peer, "Options Room", "TDM");
  // The room controller is looked up on every poll and tested for null first, since it does not
  // exist until the map has been entered.
  ASSERT_TRUE(match.RunUntil([&] { return peer.Find<RoomController>() && peer.Find<RoomController>()->DoneSetup(); }));
  EXPECT_EQ(peer.Engine().GetDisplay().QualityLevel(), 3);
  EXPECT_FLOAT_EQ(peer.Settings().mouseSensitivity, 4.0f);
  ASSERT_TRUE(match.RunUntilShown(peer, "Leave Room", 1));
  ASSERT_TRUE(match.PressAndRun(peer, "Options"));
  ASSERT_TRUE(match.RunUntilShown(peer, "Mouse Sensitivity", 0.1));
  EXPECT_TRUE(peer.Shows("4.00"));
  EXPECT_TRUE(peer.Shows("High"));

  // Back in a fresh menu, the same.
  peer.Find<RoomController>()->ShowScoreboard();  // Tab: the scoreboard again, the options shut
  ASSERT_TRUE(match.RunUntilShown(peer, "Leave Room", 1));
  ASSERT_TRUE(match.PressAndRun(peer, "Leave Room"));
  // Going back to the menu is given a longer limit than the window changes above, 10 instead of 1.
  ASSERT_TRUE(match.RunUntilShown(peer, "Play Now", 10));
  EXPECT_EQ(peer.Engine().GetDisplay().QualityLevel(), 3);
  EXPECT_FLOAT_EQ(peer.Settings().mouseSensitivity, 4.0f);
  OpenOptions(match, peer);
  EXPECT_TRUE(peer.Shows("4.00"));
  EXPECT_TRUE(peer.Shows("High"));
  // Nothing was saved.
  EXPECT_EQ(peer.Store().GetInt("Quality"), 4);
  EXPECT_FLOAT_EQ(peer.Store().GetFloat("MouseSensitivity"), 2.25f);
}

TEST(OptionsWindow, TheMenuGivesItsOptionsWindowTheWayBackWhenTheSceneDoesNot) {
  MatchHarness match;
  Peer& peer = match.AddPeer(WithStore({}));
  match.Frames(1);
  // The options component is added before the menu, so it is already on the object when the menu
  // looks for it. No frame runs before the checks, so the link has to be made both ways while the
  // menu is being added.
  engine::GameObject* object = peer.Engine().CreateObject("BareMenu");
  OptionsSettings* options = object->AddComponent<OptionsSettings>();
  ConnectMenu* menu = object->AddComponent<ConnectMenu>();
  EXPECT_EQ(options->cm.Get(), menu);
  EXPECT_EQ(menu->optionsWindow.Get(), options);
  // Takes the extra menu out again before the peer's engine runs another frame with it.
  peer.Engine().DestroyImmediate(object);
}

TEST(OptionsWindow, StoredValuesOutsideWhatTheWindowOffersFallBack) {
  struct Case {
    std::function<void(engine::KeyValueStore&)> fill;
    int wantQuality;
    float wantSensitivity;
  };
  // Valid levels are 0 to 5. So 5 is kept, while 6 and -1 both give the default 3 instead of the
  // nearest valid level; sensitivities are treated differently and move to the nearer end.
  const Case cases[] = {
      {[](engine::KeyValueStore& s) { s.SetInt("Quality", 6); }, 3, 1.5f},  // one past the last level
      {[](engine::KeyValueStore& s) { s.SetInt("Quality", -1); }, 3, 1.5f},
      {[](engine::KeyValueStore& s) { s.SetInt("Quality", 5); }, 5, 1.5f},
      // Values of the wrong type, as a hand-edited store may hold them, read as absent.
      {[](engine::KeyValueStore& s) {
         // Both would be acceptable with the right type, level 1 and sensitivity 3, so the
         // defaults show that no conversion takes place.
         s.SetString("Quality", "1");
         s.SetInt("MouseSensitivity", 3);
       },
       3, 1.5f},
      // Sensitivities the slider cannot make are brought into its range.
      {[](engine::KeyValueStore& s) { s.SetFloat("MouseSensitivity", 0); }, 3, 0.1f},
      {[](engine::KeyValueStore& s) { s.SetFloat("MouseSensitivity", 40); }, 3, 7.0f},
      {[](engine::KeyValueStore& s) { s.SetFloat("MouseSensitivity", std::nanf("")); }, 3, 1.5f},
  };
  MatchHarness match;
  std::vector<Peer*> peers;
  for (const Case& c : cases) peers.push_back(&match.AddPeer(WithStore(c.fill)));
  match.Frames(3);
  for (std::size_t i = 0; i < peers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(peers[i]->Engine().GetDisplay().QualityLevel(), cases[i].wantQuality);
    // NaN must give the default 1.5, not an end of the range. It compares false with both ends, so
    // a plain clamp would let it through.
    EXPECT_FLOAT_EQ(peers[i]->Settings().mouseSensitivity, cases[i].wantSensitivity);
  }
}

}  // namespace
}  // namespace game
