/*
 * Checks the chat, result banner and team button rules as plain functions, without a room or any
 * peers. Most tests feed literal inputs and compare the returned value; those that need colours
 * put a GameSettings into a bare engine and compare against its fields. The list tests work on a
 * local vector that InsertChatMessage fills and AgeChatMessages counts down.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "game/match/inert_markup.h"
#include "game/settings/game_settings.h"
#include "game/windows/chat_messages.h"
#include "game/windows/result_banner.h"
#include "game/windows/team_buttons.h"

namespace game {
namespace {

// A tag runs from a '<' to the first '>' after it, and a line break in between stops the match. In
// "<a<b>c>" the match is therefore "<a<b>", which leaves "c>". Removing "<2 and 3>" keeps the
// spaces on both sides, hence the double space in "1  0".
TEST(ChatRules, TagsAreStrippedShortestFirstAndLoneBracketsStay) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"<b>hello</b>", "hello"},
      {"a < b", "a < b"},
      {"1 <2 and 3> 0", "1  0"},
      {"<color=#FF0000>red</color> <size=80>x", "red x"},
      {"<a<b>c>", "c>"},
      {"no <\nbreak> across lines", "no <\nbreak> across lines"},
      {"<>", ""},
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripRichTextTags(c.in), c.out) << c.in;
}

TEST(ChatRules, OnlySpacesIsNoContent) {
  EXPECT_FALSE(HasChatContent(""));
  EXPECT_FALSE(HasChatContent("    "));
  EXPECT_TRUE(HasChatContent("\t"));  // other whitespace counts
  EXPECT_TRUE(HasChatContent("  hi "));
}

// AcceptChat takes the message, the name stamped on the call and the receiver's own team. The
// claimed name must equal the stamped one, and a team message also needs equal teams. Team 0
// counts as a team here, so spectators can talk among themselves.
TEST(ChatRules, SenderMustBeTheStampedPlayerAndTeamMessagesStayInTheTeam) {
  const IncomingChat pub{"Ann", "hi", 1, false};
  const IncomingChat team{"Ann", "go", 1, true};
  const IncomingChat spectatorTeam{"Ann", "psst", 0, true};
  EXPECT_TRUE(AcceptChat(pub, "Ann", 2));
  EXPECT_FALSE(AcceptChat(pub, "Ben", 2));  // claims to be Ann, sent by Ben
  EXPECT_FALSE(AcceptChat(pub, "", 2));  // the sender is not in the room
  EXPECT_TRUE(AcceptChat(team, "Ann", 1));
  EXPECT_FALSE(AcceptChat(team, "Ann", 2));
  EXPECT_FALSE(AcceptChat(team, "Ann", 0));
  EXPECT_TRUE(AcceptChat(spectatorTeam, "Ann", 0));
  EXPECT_FALSE(AcceptChat(spectatorTeam, "Ann", 1));
}

TEST(ChatRules, StoredMessageHasTeamColourCleanTextAndMarker) {
  engine::Engine e;
  const GameSettings& s = e.Emplace<GameSettings>();
  ChatMessage a = MakeChatMessage(s, {"Ann", "<b>gg</b>", 2, true});
  EXPECT_EQ(a.text, "gg");
  EXPECT_EQ(a.isTeamChat, "[T]");
  EXPECT_EQ(a.senderTeamColor, s.teamBColor);
  EXPECT_FLOAT_EQ(a.timer, 25);
  // Team 7 is neither side, so the colour falls back to the HUD colour.
  ChatMessage b = MakeChatMessage(s, {"<i>Zed", "x", 7, false});
  EXPECT_EQ(b.senderTeamColor, s.hudColor);
  EXPECT_EQ(b.isTeamChat, "");
  // The expected name is computed with InertMarkup itself, so this pins that the name passes
  // through it, not what it produces. Names keep their brackets in some inert form, whereas
  // message text loses its tags.
  EXPECT_EQ(b.senderName, InertMarkup("<i>Zed"));
}

// New messages go in at the front. Ten inserts with a limit of nine push out "0", leaving "9"
// first and "1" last.
TEST(ChatRules, ListKeepsTheNewestNine) {
  std::vector<ChatMessage> list;
  for (int i = 0; i < 10; ++i) InsertChatMessage(list, 9, ChatMessage{"", {}, std::to_string(i), "", 25});
  ASSERT_EQ(list.size(), 9u);
  EXPECT_EQ(list.front().text, "9");
  EXPECT_EQ(list.back().text, "1");
}

// At 60 frames a second, 25 seconds is 1500 frames, and the two frames of tolerance absorb float
// rounding. The loop goes on to frame 1800, so a second expiry report would be counted.
TEST(ChatRules, TimerExpiresOnceAfterTwentyFiveSeconds) {
  std::vector<ChatMessage> list;
  InsertChatMessage(list, 9, ChatMessage{"", {}, "x", "", 25});
  int expiries = 0, frames = 0, expiredAt = -1;
  for (; frames < 60 * 30; ++frames)
    if (AgeChatMessages(list, 1.0f / 60)) {
      ++expiries;
      expiredAt = frames;
    }
  EXPECT_EQ(expiries, 1);
  EXPECT_NEAR(expiredAt, 25 * 60, 2);
  EXPECT_EQ(list[0].timer, kChatMessageExpired);
}

// A banner needs a finished status: 1, 2 or 3 in TDM, but 3 in FFA, where status 1 gives none. In
// FFA the winner's name picks the text, and an empty name means nobody won.
TEST(ResultBanner, TextsAndColoursByModeAndStatus) {
  engine::Engine e;
  const GameSettings& s = e.Emplace<GameSettings>();
  EXPECT_FALSE(MakeResultBanner(s, "TDM", 0, 600, ""));
  EXPECT_FALSE(MakeResultBanner(s, "FFA", 1, 10, ""));
  EXPECT_FALSE(MakeResultBanner(s, "FFA", 0, 10, "Ann"));
  auto a = MakeResultBanner(s, "TDM", 1, 14.9f, "");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text, "Swat Won\n\n14");
  EXPECT_EQ(a->color, s.teamAColor);
  auto b = MakeResultBanner(s, "TDM", 2, 3.2f, "");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->text, "Militia Won\n\n3");
  EXPECT_EQ(b->color, s.teamBColor);
  auto d = MakeResultBanner(s, "TDM", 3, 0.4f, "");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->text, "Draw\n\n0");
  EXPECT_EQ(d->color, s.drawColor);
  auto w = MakeResultBanner(s, "FFA", 3, 9.99f, "Ann");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->text, "Ann Won\n\n9");
  EXPECT_EQ(w->color, s.teamAColor);
  auto n = MakeResultBanner(s, "FFA", 3, 12, "");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->text, "No winning player\n\n12");
  EXPECT_EQ(n->color, s.drawColor);
  // The time is truncated towards zero, whatever the room's reference time makes of it.
  const std::pair<float, const char*> times[] = {
      {-0.7f, "0"}, {-3.5f, "-3"}, {-1e30f, "-1000000015047466219876688855040"}, {std::nanf(""), "0"}};
  for (const auto& [left, shown] : times)
    EXPECT_EQ(MakeResultBanner(s, "TDM", 3, left, "")->text, std::string("Draw\n\n") + shown) << left;
}

// The four expected flags are team A, team B, the FFA entry, and one that is on when the player
// already has a team. A team button opens when that side is the smaller one, or for a spectator
// when the sides are equal. For example, a team A player at 3:1 may move to B, but at 2:2 may not.
TEST(TeamButtons, BalanceRules) {
  struct Case {
    const char* mode;
    int ourTeam, a, b;
    bool countdown;
    TeamButtons expected;
  };
  const Case cases[] = {
      {"TDM", 0, 2, 2, false, {true, true, false, false}},  // spectator, equal teams: both
      {"TDM", 0, 3, 2, false, {false, true, false, false}},  // only the smaller team
      {"TDM", 2, 3, 2, false, {false, false, false, true}},  // A is larger, B is our own
      {"TDM", 1, 2, 2, false, {false, false, false, true}},  // equal teams: no switch
      {"TDM", 1, 3, 1, false, {false, true, false, true}},
      {"TDM", 2, 1, 3, false, {true, false, false, true}},
      {"TDM", 0, 2, 2, true, {}},  // a countdown disables everything
      {"TDM", 1, 3, 1, true, {}},
      {"FFA", 0, 4, 0, false, {false, false, true, false}},
      {"FFA", 1, 4, 0, false, {false, false, false, true}},
      {"FFA", 0, 4, 0, true, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TeamButtonStates(c.mode, c.ourTeam, c.a, c.b, c.countdown), c.expected)
        << c.mode << " team " << c.ourTeam << " " << c.a << ":" << c.b << (c.countdown ? " countdown" : "");
}

}  // namespace
}  // namespace game
