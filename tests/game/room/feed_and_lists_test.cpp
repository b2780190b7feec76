/*
 * Checks the logic behind the room's feed, player lists and hit marks on plain values, without a
 * running room. Feed texts enter through PostActionReport, which stores them shortened and with
 * their tags made inert, and AgeActionReports then counts each entry down until it leaves. The
 * player lists are built in one call from a vector of players, which P makes by hand. A hit
 * indicator is set by Hit and brought back to rest by repeated calls to Fade. The tests share no
 * state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/engine.h"
#include "engine/text/rich_text.h"
#include "game/hud/hit_indicator.h"
#include "game/match/action_feed.h"
#include "game/match/inert_markup.h"
#include "game/match/player_list.h"
#include "game/settings/game_settings.h"

namespace game {
namespace {

TEST(ActionFeed, SixthEntryDropsTheOldestAtOnce) {
  std::vector<ActionReport> feed;
  // Six posts with a limit of 5: the oldest has to go during the post itself, as nothing is aged
  // here.
  for (int i = 1; i <= 6; ++i) PostActionReport(feed, 5, "", "entry " + std::to_string(i), "", {}, {});
  ASSERT_EQ(feed.size(), 5u);
  EXPECT_EQ(feed.front().middleText, "entry 2");
  EXPECT_EQ(feed.back().middleText, "entry 6");
  EXPECT_FLOAT_EQ(feed.back().timer, 15);
}

TEST(ActionFeed, AnEntryFromAPeerNamesItsSenderAndEachTextIsCut) {
  struct Case {
    const char *left, *middle;
    bool kept;
  } cases[] = {
      {"Ann", "[Rifle]", true},
      {"Bob", "[Rifle]", false},
      {"", "Ann joined Swat", true},
      {"", "Bob joined Swat", false},
      {"", "An", false},
      {"Annabel", "[Rifle]", false},
      {"", "", false},
  };
  // A left text has to be the sender's whole name, so "Annabel" fails for "Ann". With the left
  // text empty, the middle one has to start with the name, which "An" is too short to do.
  for (const Case& c : cases) EXPECT_EQ(EntryNamesSender("Ann", c.left, c.middle), c.kept) << c.left << c.middle;
  // Each text starts with the empty string, so a sender without a name needs its own refusal.
  EXPECT_FALSE(EntryNamesSender("", "", "anything"));

  std::vector<ActionReport> feed;
  std::string lineOfU;
  for (int i = 0; i < 100; ++i) lineOfU += "\xC3\xBC";  // two bytes each
  PostActionReport(feed, 5, std::string(1024, 'x'), lineOfU, "short", {}, {});
  EXPECT_EQ(feed[0].leftText, std::string(kFeedTextLimit, 'x'));
  // The limit counts characters and not bytes: the same limit keeps twice as many bytes of the
  // two-byte letter below.
  EXPECT_EQ(feed[0].middleText, lineOfU.substr(0, 2 * kFeedTextLimit));  // whole characters only
  EXPECT_EQ(feed[0].rightText, "short");
}

TEST(ActionFeed, ColourCodesPickTeamOrHudColours) {
  engine::Engine e;
  const GameSettings& s = e.Emplace<GameSettings>();
  EXPECT_EQ(FeedColor(s, 1), s.teamAColor);
  EXPECT_EQ(FeedColor(s, 2), s.teamBColor);
  // Codes other than 1 and 2 fall back to the HUD colour, negative ones too.
  for (int code : {0, 3, -7}) EXPECT_EQ(FeedColor(s, code), s.hudColor) << code;
}

TEST(ActionFeed, EntriesAgeAndTheOneMovingUpIsAgedNextStep) {
  std::vector<ActionReport> feed;
  PostActionReport(feed, 5, "", "a", "", {}, {});
  PostActionReport(feed, 5, "", "b", "", {}, {});
  PostActionReport(feed, 5, "", "c", "", {}, {});
  feed[0].timer = 0;  // expired
  feed[1].timer = 0.5f;  // moves into slot 0 and is skipped this step
  // Removing slot 0 moves "b" into it while the pass goes on with slot 1, so "b" keeps its 0.5 and
  // "c" drops to 14.98. The result tells whether an entry was removed, hence false on the next
  // step.
  EXPECT_TRUE(AgeActionReports(feed, 0.02f));
  ASSERT_EQ(feed.size(), 2u);
  EXPECT_EQ(feed[0].middleText, "b");
  EXPECT_FLOAT_EQ(feed[0].timer, 0.5f);
  EXPECT_FLOAT_EQ(feed[1].timer, 15 - 0.02f);
  EXPECT_FALSE(AgeActionReports(feed, 0.02f));
  EXPECT_FLOAT_EQ(feed[0].timer, 0.48f);
}

TEST(ActionFeed, AnEntryLivesFifteenSecondsOfFixedSteps) {
  std::vector<ActionReport> feed;
  PostActionReport(feed, 5, "", "x", "", {}, {});
  int steps = 0;
  // The cap of 2000 ends the loop if entries never expire.
  while (!feed.empty() && steps < 2000) {
    AgeActionReports(feed, 0.02f);
    ++steps;
  }
  // 15 / 0.02 gives the 750; the tolerance of 2 takes up the rounding of repeated float
  // subtraction.
  EXPECT_NEAR(steps, 751, 2);  // 750 steps to run out, one more to go
}

// Markup in names and received texts shows as typed inside the HUD's own rich text.
TEST(InertMarkup, NamesCannotRestyleTheTextAroundThem) {
  const engine::Color base{1, 1, 1, 1};
  // The same colour as #1DD9F2 in the line below, as fractions of 255: 29, 217 and 242.
  const engine::Color hud{0.11372549f, 0.8509804f, 0.9490196f, 1};
  const std::string hostile[] = {
      "<b>Bob</b>", "x</color><size=90>BIG</size>", "<color=#FF0000>red</color>", "<i>", "<b", "a<b>"};
  for (const std::string& name : hostile) {
    const std::string line = "<color=#1DD9F2>" + InertMarkup(name) + "</color> -> <b>[Rifle]</b>";
    const engine::RichText rich = engine::ParseRichText(line, base);
    // The name in the HUD colour, the arrow plain, the weapon bold: nothing more.
    ASSERT_EQ(rich.runs.size(), 3u) << name;
    EXPECT_EQ(rich.runs[0].color, hud) << name;
    EXPECT_FALSE(rich.runs[0].bold) << name;
    EXPECT_EQ(rich.runs[0].size, 0) << name;
    EXPECT_EQ(rich.runs[1].text, " -> ") << name;
    EXPECT_EQ(rich.runs[2].text, "[Rifle]") << name;
    std::string visible = rich.runs[0].text;
    // Takes out the word joiner, U+2060, which is three bytes in UTF-8 and draws nothing. What is
    // left must be the name as it was typed.
    for (std::size_t at; (at = visible.find("\xE2\x81\xA0")) != std::string::npos;) visible.erase(at, 3);
    EXPECT_EQ(visible, name);  // every character still shows
  }
}

TEST(InertMarkup, TextWithoutTagsIsUnchanged) {
  for (std::string_view text : {"Player 12345", "3 > 2", "", "x>y"}) EXPECT_EQ(InertMarkup(text), text) << text;
  // The joiner goes right after the "<". The literal is split because "b" is a hex digit and would
  // otherwise be read as part of the escape.
  EXPECT_EQ(InertMarkup("a<b"),
            "a<\xE2\x81\xA0"
            "b");
}

TEST(ActionFeed, StoredTextsAreInert) {
  std::vector<ActionReport> feed;
  PostActionReport(feed, 5, "<b>K</b>", "[Rifle]", "<size=99>V", {}, {});
  EXPECT_EQ(feed[0].leftText, InertMarkup("<b>K</b>"));
  EXPECT_EQ(feed[0].middleText, "[Rifle]");
  // Without this, the comparison with InertMarkup would also hold if that function changed
  // nothing.
  EXPECT_NE(feed[0].leftText, "<b>K</b>");
}

// With no team given, the "Team" property is left out altogether, which is a different case from a
// team of 0.
net::Player P(int actor, std::string name, std::optional<int> team, int kills) {
  net::Player p;
  p.actor = actor;
  p.name = std::move(name);
  if (team) p.properties.Set("Team", net::Value(*team));
  p.properties.Set("Kills", net::Value(kills));
  return p;
}

TEST(PlayerList, SortsTeamsByKillsAndJoinsSpectatorNames) {
  const std::vector<net::Player> room = {
      P(1, "Ann", 1, 2), P(2, "Ben", 2, 0), P(3, "Cid", 0, 9), P(4, "Dee", 1, 7), P(5, "Eve", std::nullopt, 0),
      P(6, "Fay", 1, 2), P(7, "Gus", 2, 4)};
  const PlayerLists lists = BuildPlayerLists(room);
  ASSERT_EQ(lists.teamAPlayers.size(), 3u);
  EXPECT_EQ(lists.teamAPlayers[0].name, "Dee");
  EXPECT_EQ(lists.teamAPlayers[1].name, "Ann");  // equal kills keep the room's order
  EXPECT_EQ(lists.teamAPlayers[2].name, "Fay");
  ASSERT_EQ(lists.teamBPlayers.size(), 2u);
  EXPECT_EQ(lists.teamBPlayers[0].name, "Gus");
  EXPECT_EQ(lists.spectatorNames, "Cid, Eve");  // no "Team" yet counts as a spectator
  // The result is the second player's kills minus the first's, 7 - 2, and a positive one puts the
  // second player ahead.
  EXPECT_EQ(SortPlayers(room[0], room[3]), 5);
}

TEST(PlayerList, ExtremeKillCountsStillSortMostFirst) {
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  const std::vector<net::Player> room = {P(1, "Low", 1, kMin), P(2, "One", 1, 1), P(3, "High", 1, kMax),
                                         P(4, "Zero", 1, 0)};
  const PlayerLists lists = BuildPlayerLists(room);
  std::vector<std::string> order;
  for (const net::Player& p : lists.teamAPlayers) order.push_back(p.name);
  EXPECT_EQ(order, (std::vector<std::string>{"High", "One", "Zero", "Low"}));
  // The plain difference, lowest minus highest, does not fit an int, so the result has to stop at
  // the limit. A wrapped value would have the wrong sign and turn the order round.
  EXPECT_EQ(SortPlayers(room[2], room[0]), kMin);  // Low after High, by the most an int can say
  EXPECT_EQ(SortPlayers(room[0], room[2]), kMax);
}

TEST(PlayerList, EmptyRoomGivesEmptyLists) {
  const PlayerLists lists = BuildPlayerLists({});
  EXPECT_TRUE(lists.teamAPlayers.empty());
  EXPECT_TRUE(lists.teamBPlayers.empty());
  EXPECT_EQ(lists.spectatorNames, "");
}

TEST(HitIndicator, DirectionsMarkTheirSideAndTwoHitsShowBoth) {
  HitIndicator h;
  h.Hit(3);
  EXPECT_EQ(h.hitLeftFade, 1);
  EXPECT_EQ(h.hitTopFade, 0);
  // A tenth of a second halves the mark.
  ASSERT_TRUE(h.Fade(0.1f));
  EXPECT_FLOAT_EQ(h.hitLeftFade, 0.5f);
  h.Hit(1);  // during the fade: both marks show
  EXPECT_EQ(h.hitTopFade, 1);
  EXPECT_FLOAT_EQ(h.hitLeftFade, 0.5f);
  EXPECT_EQ(h.redScreenFade, 1);
  HitIndicator all;
  // Direction 9 marks all four sides at once.
  all.Hit(9);
  for (float v : {all.hitTopFade, all.hitBottomFade, all.hitLeftFade, all.hitRightFade}) EXPECT_EQ(v, 1);
}

TEST(HitIndicator, FadeEndsWithEverythingCleared) {
  HitIndicator h;
  h.Hit(2);
  // Set by hand, so that the check at the end shows the last Fade clearing it.
  h.doingHitDetector = true;
  int frames = 0;
  while (h.Fade(1.0f / 60) && frames < 1000) ++frames;
  // In steps of 1/60 s the fade has to last more than a third of a second and less than a whole
  // one.
  EXPECT_GT(frames, 20);
  EXPECT_LT(frames, 60);
  EXPECT_EQ(h.redScreenFade, 0);
  EXPECT_EQ(h.hitBottomFade, 0);
  EXPECT_FALSE(h.doingHitDetector);
}

}  // namespace
}  // namespace game
