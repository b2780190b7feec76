/*
 * Starts simulated peers in a MatchHarness and checks what the connect menu and the display hold
 * after the first frames. Starting conditions travel in PeerOptions, whose beforeStart hook writes
 * to the engine's store, so they have to be set before AddPeer. After running frames, the tests
 * read the menu's fields, the display or the drawn controls.
 */
#include <gtest/gtest.h>

#include "engine/store/key_value_store.h"
#include "lobby_fixture.h"
#include "net/package/network_client.h"

namespace game::lobby_test {
namespace {

TEST(MenuStartUp, StoredIndicesOutsideTheirListsFallBack) {
  struct Case {
    // An empty optional leaves the key out of the store, which is a different case from a stored
    // value that is out of range.
    std::optional<int> limit, mode, map;
    int wantLimit, wantMode, wantMap;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, 4, 0, 0},  // nothing stored: 10 players, TDM, first map
      {2, 1, 1, 2, 1, 1},  // stored and valid
      {8, 2, 2, 4, 0, 0},  // one past each list's end
      {-1, -1, -1, 4, 0, 0},
      {7, 0, 99, 7, 0, 0},
  };
  MatchHarness match;
  std::vector<Peer*> peers;
  for (const Case& c : cases) {
    PeerOptions options;
    // The case is captured by copy, so the hook does not depend on the loop variable when the
    // harness runs it.
    options.beforeStart = [c](engine::Engine& e) {
      if (c.limit) e.Store().SetInt("SelectedPlayerLimit", *c.limit);
      if (c.mode) e.Store().SetInt("SelectedGameMode", *c.mode);
      if (c.map) e.Store().SetInt("SelectedMap", *c.map);
    };
    peers.push_back(&match.AddPeer(Named("P", options)));
  }
  // Indices stored as text (a hand-edited store) are no indices.
  PeerOptions asText;
  asText.beforeStart = [](engine::Engine& e) {
    // 2, 1 and 1 are valid as integers, as the second case above shows, so getting the defaults
    // here proves that the stored type matters.
    e.Store().SetString("SelectedPlayerLimit", "2");
    e.Store().SetString("SelectedGameMode", "1");
    e.Store().SetFloat("SelectedMap", 1);
  };
  Peer& textPeer = match.AddPeer(Named("P", asText));
  match.Frames(3);
  for (std::size_t i = 0; i < peers.size(); ++i) {
    SCOPED_TRACE(i);
    const ConnectMenu& menu = Menu(*peers[i]);
    EXPECT_EQ(menu.selectedPlayerLimit, cases[i].wantLimit);
    EXPECT_EQ(menu.selectedGameMode, cases[i].wantMode);
    EXPECT_EQ(menu.selectedMap, cases[i].wantMap);
    EXPECT_EQ(menu.selectedKillLimit, 1);
  }
  EXPECT_EQ(Menu(textPeer).selectedPlayerLimit, 4);
  EXPECT_EQ(Menu(textPeer).selectedGameMode, 0);
  EXPECT_EQ(Menu(textPeer).selectedMap, 0);
}

TEST(MenuStartUp, TheLongerSideBecomes1080AndTheScreenGoesFullScreen) {
  struct Case {
    int width, height, wantWidth, wantHeight;
  };
  // The shorter side is scaled by the same factor and cut to a whole number: 1080 * 1080 / 1920 =
  // 607.5 gives 607. The 800 x 800 case shows that small screens are scaled up too.
  const Case cases[] = {
      {1920, 1080, 1080, 607}, {1080, 2340, 498, 1080}, {800, 800, 1080, 1080}, {2400, 1080, 1080, 486}};
  MatchHarness match;
  std::vector<Peer*> peers;
  for (const Case& c : cases) {
    PeerOptions options;
    options.screenWidth = c.width;
    options.screenHeight = c.height;
    peers.push_back(&match.AddPeer(Named("P", options)));
  }
  match.Frames(3);
  for (std::size_t i = 0; i < peers.size(); ++i) {
    SCOPED_TRACE(cases[i].width);
    const engine::Display& display = peers[i]->Engine().GetDisplay();
    EXPECT_EQ(display.Width(), cases[i].wantWidth);
    EXPECT_EQ(display.Height(), cases[i].wantHeight);
    EXPECT_TRUE(display.FullScreen());
    EXPECT_EQ(display.TargetFrameRate(), 60);
    EXPECT_TRUE(display.PointerVisible());
    EXPECT_FALSE(display.PointerLocked());
  }
  // The windows follow the new size: "Play Now" is centred on 1080 x 607.
  const engine::GuiDrawCommand* play = peers[0]->Control("Play Now");
  ASSERT_NE(play, nullptr);
  // Half of 1080 is 540 and half of 607 is cut to 303. The button spans y 243 to 293, just above
  // the middle.
  EXPECT_EQ(play->rect, (engine::Rect{540 - 125, 303 - 60, 250, 50}));
}

TEST(MenuStartUp, TheServiceIsNotContactedBeforePlayNowAndRoomNamesAreRandom) {
  MatchHarness match;
  Peer& a = match.AddPeer(Named("A"));
  Peer& b = match.AddPeer(Named("B"));
  match.Advance(2);
  EXPECT_EQ(a.Net().State(), net::ConnectionState::Disconnected);
  EXPECT_NE(Menu(a).roomName, Menu(b).roomName);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(Menu(a).roomName.rfind("Gaming Room ", 0), 0u);
  EXPECT_EQ(Menu(a).roomName.size(), std::string("Gaming Room 12345").size());
}

TEST(MenuStartUp, CreditsOpensOurPageThroughTheEngine) {
  MatchHarness match;
  Peer& a = match.AddPeer(Named("A"));
  ASSERT_TRUE(match.RunUntilShown(a, "Credits", 1));
  ASSERT_TRUE(match.PressAndRun(a, "Credits"));
  // Comparing the whole list also proves that one press opens the page once.
  EXPECT_EQ(a.Engine().GetDisplay().OpenedUrls(), std::vector<std::string>{"https://skarnhold.example/credits"});
  EXPECT_TRUE(a.Shows("Version: 1.0"));
}

}  // namespace
}  // namespace game::lobby_test
