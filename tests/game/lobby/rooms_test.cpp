/*
 * Follows rooms from the create form through the relay to another player's browser and into the
 * map. Typically Ann creates a room, Bob's refresh lists it with its properties, and pressing his
 * row and then "Connect" brings him into the same room. Other tests look at the drawing of the
 * list: colours, hovering, and which rows are drawn at each scroll position. Row numbers, stored
 * choices and the hovered row are indices into the menu's lists, so the tests check them against
 * the names and values they lead to.
 */
#include <gtest/gtest.h>

#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "lobby_fixture.h"
#include "net/package/network_client.h"

namespace game::lobby_test {
namespace {

// Keeps the order of the table's entries, so the comparisons below also fix the order of the keys:
// GameMode, KillLimit, MapName, RoundDuration.
std::vector<std::string> Keys(const net::Table& t) {
  std::vector<std::string> out;
  for (const auto& e : t.Entries()) out.push_back(e.key);
  return out;
}

// The texts drawn on the same line as the control showing `first`.
std::vector<std::string> RowOf(Peer& peer, const std::string& first) {
  const engine::GuiDrawCommand* start = peer.Control(first);
  std::vector<std::string> out;
  // An unknown text gives an empty row, so the comparison at the caller fails with a readable
  // difference.
  if (start == nullptr) return out;
  // Cells of one row share exactly the same y. Labels left of `first` are left out, and `first`
  // itself comes back as the first text.
  for (const auto& c : peer.Controls())
    if (c.kind == engine::GuiControlKind::Label && c.rect.y == start->rect.y && c.rect.x >= start->rect.x)
      out.push_back(c.text);
  return out;
}

TEST(Rooms, CreatedTdmRoomIsListedWithItsColumnsAndJoinedByConnect) {
  MatchHarness match;
  Peer& ann = match.AddPeer(Named("Ann"));
  Peer& bob = match.AddPeer(Named("Bob"));
  match.Frames(2);

  CreateRoom(match, ann, "Dockside", "TDM");
  ASSERT_TRUE(match.RunUntil([&] { return InMap(ann); }));
  EXPECT_EQ(ann.SceneName(), "Harbour");
  EXPECT_TRUE(ann.Logged("Begin joining/creating new room"));
  EXPECT_TRUE(ann.Logged("Done joining/creating new room"));
  // The scene has just changed and the map is not set up yet, so incoming messages are still held
  // back.
  EXPECT_TRUE(ann.Net().MessagesPaused());
  const net::Table* props = ann.RoomProperties();
  ASSERT_NE(props, nullptr);
  EXPECT_EQ(props->GetString("MapName"), "Harbour");
  EXPECT_EQ(props->GetString("GameMode"), "TDM");
  ASSERT_NE(props->Find("RoundDuration"), nullptr);
  // The type is checked apart from the value: 600 stored as an integer would be a different entry
  // for the clients that read it.
  EXPECT_EQ(props->Find("RoundDuration")->Type(), net::ValueType::Float);
  EXPECT_EQ(props->GetFloat("RoundDuration"), 600.0f);
  // A team match has no kill limit, and the key is absent rather than set to some neutral number.
  EXPECT_FALSE(props->Contains("KillLimit"));
  const net::RoomState* annRoom = ann.Net().CurrentRoom();
  ASSERT_NE(annRoom, nullptr);
  EXPECT_EQ(annRoom->maxPlayers, 10);  // the middle of the offered limits

  OpenBrowser(match, bob);
  ConnectMenu& menu = Menu(bob);
  ASSERT_EQ(menu.availableRooms.size(), 1u);
  // The list carries the room's properties before Bob joins; his browser's columns for mode and
  // map are filled from them.
  EXPECT_EQ(Keys(menu.availableRooms[0].properties),
            (std::vector<std::string>{"GameMode", "MapName", "RoundDuration"}));
  EXPECT_TRUE(bob.Shows("Browse Rooms - " + std::to_string(menu.totalPlayers) + " players - 1 rooms - eu"));
  EXPECT_GE(menu.totalPlayers, 1);
  for (const char* head : {"Room name", "Game mode", "Players", "Map", "Ping"}) EXPECT_TRUE(bob.Shows(head)) << head;
  EXPECT_GE(menu.currentPing, 0);
  // The ping is read back from the menu because its value is not fixed; the other four cells are
  // known in advance.
  EXPECT_EQ(RowOf(bob, "Dockside"),
            (std::vector<std::string>{"Dockside", "TDM", "1 / 10", "Harbour", std::to_string(menu.currentPing)}));

  EXPECT_FALSE(bob.CanPress("Connect"));  // nothing selected yet
  ASSERT_TRUE(match.PressAndRun(bob, "Dockside"));
  EXPECT_EQ(menu.selectedRoom, 0);
  ASSERT_TRUE(match.PressAndRun(bob, "Connect"));
  ASSERT_TRUE(match.RunUntil([&] { return InMap(bob); }));
  EXPECT_EQ(bob.SceneName(), "Harbour");
  const net::RoomState* bobRoom = bob.Net().CurrentRoom();
  ASSERT_NE(bobRoom, nullptr);
  EXPECT_EQ(bobRoom->name, "Dockside");
  EXPECT_EQ(bobRoom->players.size(), 2u);
}

TEST(Rooms, FfaRoomCarriesTheChosenKillLimitAndFifteenMinutes) {
  MatchHarness match;
  Peer& ann = match.AddPeer(Named("Ann"));
  Peer& bob = match.AddPeer(Named("Bob"));
  match.Frames(2);
  CreateRoom(match, ann, "Free For All", "FFA", /*killLimitSteps=*/1);  // 50 -> 75
  ASSERT_TRUE(match.RunUntil([&] { return InMap(ann); }));
  const net::Table* props = ann.RoomProperties();
  ASSERT_NE(props, nullptr);
  EXPECT_EQ(props->GetString("GameMode"), "FFA");
  // Fifteen minutes in seconds, 15 * 60, against the 600 of a team match.
  EXPECT_EQ(props->GetFloat("RoundDuration"), 900.0f);
  EXPECT_EQ(props->GetInt("KillLimit"), 75);

  OpenBrowser(match, bob);
  ASSERT_EQ(Menu(bob).availableRooms.size(), 1u);
  EXPECT_EQ(Keys(Menu(bob).availableRooms[0].properties),
            (std::vector<std::string>{"GameMode", "KillLimit", "MapName", "RoundDuration"}));
  ASSERT_TRUE(match.PressAndRun(bob, "Free For All"));
  ASSERT_TRUE(match.PressAndRun(bob, "Connect"));
  ASSERT_TRUE(match.RunUntil([&] { return InMap(bob); }));
  const net::Table* bobProps = bob.RoomProperties();
  ASSERT_NE(bobProps, nullptr);
  EXPECT_EQ(bobProps->GetInt("KillLimit"), 75);
}

TEST(Rooms, CreateStoresTheLobbyChoicesAndTheFormShowsKillLimitOnlyForFfa) {
  MatchHarness match;
  Peer& ann = match.AddPeer(Named("Ann"));
  match.Frames(2);
  OpenBrowser(match, ann);
  ASSERT_TRUE(match.PressAndRun(ann, "Create New Room"));
  EXPECT_FALSE(ann.Shows("Kill Limit"));
  EXPECT_TRUE(ann.Shows("Harbour"));
  ASSERT_TRUE(PressArrow(match, ann, "TDM", ">"));
  EXPECT_TRUE(ann.Shows("Kill Limit"));
  EXPECT_TRUE(ann.Shows("50"));
  ASSERT_TRUE(PressArrow(match, ann, "Harbour", ">"));
  EXPECT_TRUE(ann.Shows("Foundry"));
  // The limits go 8, 10 around the default at index 4, so one step down gives index 3 and a room
  // for 8 players.
  ASSERT_TRUE(PressArrow(match, ann, "10", "<"));
  // PressArrow looks at enabled arrows only, so false here means that there is none to press on
  // that side.
  EXPECT_FALSE(PressArrow(match, ann, "Foundry", ">"));  // the last map: the arrow is disabled
  ASSERT_TRUE(match.PressAndRun(ann, "Create"));
  // Choices are stored as indices, not as values: 3 is the limit of 8 players, 1 the mode FFA and
  // 1 the map Foundry. They are stored with the press on "Create", before the map has loaded.
  EXPECT_EQ(ann.Store().GetInt("SelectedPlayerLimit"), 3);
  EXPECT_EQ(ann.Store().GetInt("SelectedGameMode"), 1);
  EXPECT_EQ(ann.Store().GetInt("SelectedMap"), 1);
  ASSERT_TRUE(match.RunUntil([&] { return InMap(ann); }));
  EXPECT_EQ(ann.SceneName(), "Foundry");
  const net::RoomState* room = ann.Net().CurrentRoom();
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->maxPlayers, 8);
}

TEST(Rooms, ConnectToARoomThatClosedMeanwhileCreatesOneOfThatName) {
  MatchHarness match;
  Peer& ann = match.AddPeer(Named("Ann"));
  Peer& bob = match.AddPeer(Named("Bob"));
  match.Frames(2);
  CreateRoom(match, ann, "Short Lived", "FFA");
  ASSERT_TRUE(match.RunUntil([&] { return InMap(ann); }));
  OpenBrowser(match, bob);
  ASSERT_EQ(Menu(bob).availableRooms.size(), 1u);
  ASSERT_TRUE(match.PressAndRun(bob, "Short Lived"));

  ASSERT_TRUE(ann.Net().LeaveRoom());  // the room empties and closes
  // Gives the relay time to close the empty room. Bob does not refresh, so his list still holds
  // the row he selected.
  match.Advance(1);
  ASSERT_TRUE(match.PressAndRun(bob, "Connect"));
  ASSERT_TRUE(match.RunUntil([&] { return InMap(bob); }));
  const net::RoomState* room = bob.Net().CurrentRoom();
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->name, "Short Lived");
  EXPECT_EQ(room->players.size(), 1u);
  // Alone and master of the room: Bob made it himself and did not slip into Ann's old one.
  EXPECT_TRUE(bob.Net().IsMasterClient());
  // The new room takes over mode, kill limit and duration from the row in Bob's list, so it plays
  // like the one that closed.
  EXPECT_EQ(room->properties.GetString("GameMode"), "FFA");
  EXPECT_EQ(room->properties.GetInt("KillLimit"), 50);
  EXPECT_EQ(room->properties.GetFloat("RoundDuration"), 900.0f);
}

TEST(Rooms, RowsAreTranslucentUntilHoveredAndTheSelectedRowIsYellow) {
  MatchHarness match;
  Peer& ann = match.AddPeer(Named("Ann"));
  Peer& bob = match.AddPeer(Named("Bob"));
  match.Frames(2);
  CreateRoom(match, ann, "Alpha", "TDM");
  ASSERT_TRUE(match.RunUntil([&] { return InMap(ann); }));
  OpenBrowser(match, bob);
  // Returns a copy, since the controls are drawn anew with each frame. A missing text is reported
  // by EXPECT, because ASSERT cannot be used in a lambda that returns a value.
  const auto cell = [&](const char* text) {
    const engine::GuiDrawCommand* c = bob.Control(text);
    EXPECT_NE(c, nullptr) << text;
    return c != nullptr ? *c : engine::GuiDrawCommand{};
  };
  bob.Engine().GetInput().SetPointerPosition({0, 0});  // far from the list
  match.Frames(2);
  EXPECT_FLOAT_EQ(cell("Alpha").tint.a, 0.35f);
  // Blue tells the two colours apart: white has it near 1, yellow near 0. The later check on green
  // makes sure the text is not simply red or black.
  EXPECT_GT(cell("Alpha").textColor.b, 0.9f);  // white, not yellow
  ASSERT_TRUE(match.PressAndRun(bob, "Alpha"));  // the pointer rests on the row
  // Full opacity comes from hovering: the press left the pointer on the row.
  EXPECT_FLOAT_EQ(cell("Alpha").tint.a, 1.0f);
  EXPECT_LT(cell("Alpha").textColor.b, 0.1f);  // yellow
  EXPECT_GT(cell("Alpha").textColor.g, 0.8f);
  EXPECT_EQ(Menu(bob).roomFieldCurrentlyHovering, 0);
}

TEST(Rooms, ALongListDrawsOnlyTheRowsInViewWhereTheyWouldBe) {
  MatchHarness match;
  Peer& ann = match.AddPeer(Named("Ann"));
  ASSERT_TRUE(match.RunUntilShown(ann, "Play Now", 1));
  ConnectMenu& menu = Menu(ann);
  // The window is set by hand because pressing "Play Now" would start a refresh, and that would
  // replace the 60 rooms put in below.
  menu.currentWindow = CurrentWindow::PlayNow;
  for (int i = 0; i < 60; ++i) {
    net::RoomInfo room;
    room.name = "Room " + std::to_string(i);
    room.maxPlayers = 8;
    menu.availableRooms.push_back(room);
  }
  const auto rowY = [&](int i) {
    const engine::GuiDrawCommand* c = ann.Control("Room " + std::to_string(i));
    // A row that is not drawn gets a y far off any real position, so a comparison with it fails
    // instead of passing by chance.
    return c != nullptr ? c->rect.y : -1e9f;
  };
  const auto thumb = [&] {
    engine::Rect r;
    for (const auto& c : ann.Controls())
      if (c.kind == engine::GuiControlKind::ScrollbarThumb && c.rect.height > c.rect.width) r = c.rect;
    return r;
  };
  // The first frame knows no row height yet and draws every row.
  match.Frames(1);
  ASSERT_TRUE(ann.Shows("Room 59"));
  std::vector<float> all;
  // The positions from the one frame that draws the full list are the reference for everything
  // below.
  for (int i = 0; i < 60; ++i) all.push_back(rowY(i));
  const engine::Rect fullThumb = thumb();
  match.Frames(2);
  EXPECT_FALSE(ann.Shows("Room 59"));  // far below the view
  EXPECT_FALSE(ann.Shows("Room 30"));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rowY(i), all[static_cast<std::size_t>(i)]) << i;
  // The thumb's size depends on the content's height. Had the skipped rows left no space behind,
  // the thumb would have grown.
  EXPECT_EQ(thumb(), fullThumb);  // the content keeps its height

  // Scrolled to the middle, the rows there sit where the full list would put them.
  const float stride = all[1] - all[0];
  // Scrolls by exactly 30 rows, so row 30 should now stand where row 0 stood and row 31 one stride
  // below it.
  menu.roomBrowserScroll.y = stride * 30;
  match.Frames(2);
  EXPECT_FALSE(ann.Shows("Room 0"));
  for (int i : {30, 31, 35}) EXPECT_FLOAT_EQ(rowY(i), all[static_cast<std::size_t>(i)] - stride * 30) << i;
  // The selection still follows a press on a row.
  ASSERT_TRUE(match.PressAndRun(ann, "Room 31"));
  // The selection is the index in the full list, not the place among the rows that happen to be
  // drawn, which would be a small number here.
  EXPECT_EQ(menu.selectedRoom, 31);
  // A press on the column heads, over rows scrolled out of view above, selects none of them.
  ASSERT_TRUE(match.PressAndRun(ann, "Room name"));
  EXPECT_EQ(menu.selectedRoom, 31);
  // -1 means that no row is hovered; the pointer now rests on the heads, outside the list's view.
  EXPECT_EQ(menu.roomFieldCurrentlyHovering, -1);
}

TEST(Rooms, EmptyListInvitesToCreateOne) {
  MatchHarness match;
  Peer& ann = match.AddPeer(Named("Ann"));
  ASSERT_TRUE(match.RunUntilShown(ann, "Play Now", 1));
  ASSERT_TRUE(match.PressAndRun(ann, "Play Now"));
  EXPECT_TRUE(ann.Shows("Refreshing..."));
  // Both buttons are off while the refresh runs, so a second one cannot be started on top of it.
  EXPECT_FALSE(ann.CanPress("Refresh"));
  EXPECT_FALSE(ann.CanPress("Create New Room"));
  ASSERT_TRUE(match.RunUntil([&] { return !Menu(ann).refreshingRooms; }));
  // The flag is cleared during a frame, and the window shows the result with the next drawing.
  match.Frames(1);
  EXPECT_TRUE(ann.Shows("No rooms created at the moment, be first one to create"));
  EXPECT_FALSE(ann.Shows("Refreshing..."));
  EXPECT_TRUE(ann.CanPress("Refresh"));
}

}  // namespace
}  // namespace game::lobby_test
