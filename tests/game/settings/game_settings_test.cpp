/*
 * Pins down the shared settings component: colours to hex and back, masked integers, the key
 * table, and what outlives a scene change. Each test builds its own engine from a fixed seed and
 * emplaces a GameSettings in it, which Settings(engine) then finds. The seed matters because the
 * mask is drawn from it.
 */
#include "game/settings/game_settings.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace game {
namespace {

engine::EngineOptions Quiet(std::uint64_t seed) {
  engine::EngineOptions o;
  o.seed = seed;
  o.echoLog = false;
  return o;
}

TEST(ColorToHex, ConvertsTheGameColoursAndClampsChannels) {
  engine::Engine engine(Quiet(1));
  const GameSettings& s = engine.Emplace<GameSettings>();
  struct Case {
    engine::Color color;
    const char* hex;
  };
  const Case cases[] = {
      {s.hudColor, "1DD9F2"},   {s.teamAColor, "3F81BA"},
      {s.teamBColor, "53BF49"}, {{1.5f, -0.25f, 0.5f, 1}, "FF007F"},  // above 1 is FF, below 0 is 00, 127.5 truncates
      {{0, 0, 0, 0}, "000000"},  // alpha never appears
  };
  for (const Case& c : cases) EXPECT_EQ(GameSettings::ColorToHex(c.color), c.hex) << c.hex;
  // Bytes are printed as they stand: 10 becomes 0A, keeping its leading zero, and the alpha of 0
  // is dropped.
  EXPECT_EQ(GameSettings::ColorToHex(Color32{10, 171, 255, 0}), "0AABFF");
}

TEST(HexToColor, ParsesThreeBytesWithOpaqueAlpha) {
  engine::Engine engine(Quiet(1));
  const GameSettings& s = engine.Emplace<GameSettings>();
  const auto hud = GameSettings::HexToColor("1DD9F2");
  ASSERT_TRUE(hud.has_value());
  EXPECT_FLOAT_EQ(hud->r, s.hudColor.r);
  EXPECT_FLOAT_EQ(hud->g, s.hudColor.g);
  EXPECT_FLOAT_EQ(hud->b, s.hudColor.b);
  EXPECT_EQ(hud->a, 1.0f);
  // Lower-case digits parse too. The way back truncates, so a channel parsed a hair low would
  // print one less: 3F is 63, and 62.99 would come out as 3E.
  const auto lower = GameSettings::HexToColor("3f81ba");
  ASSERT_TRUE(lower.has_value());
  EXPECT_EQ(GameSettings::ColorToHex(*lower), "3F81BA");
  // Wrong lengths, a digit outside hex, and a leading # or space give no colour at all, not a
  // partial one.
  for (const char* bad : {"", "1DD9F", "1DD9G2", "#1DD9F2", " 1DD9F2"})
    EXPECT_FALSE(GameSettings::HexToColor(bad).has_value()) << '"' << bad << '"';
}

TEST(GameSettings, OneInstancePerEngineWithTheMaskDrawnFromItsSeed) {
  engine::Engine a(Quiet(7)), b(Quiet(7)), c(Quiet(8));
  for (engine::Engine* e : {&a, &b, &c}) e->Emplace<GameSettings>();
  GameSettings& sa = Settings(a);
  EXPECT_EQ(&sa, &Settings(a));
  EXPECT_EQ(sa.MaskingValue(), Settings(b).MaskingValue());
  // Holds for seeds 7 and 8 in particular; two seeds could in principle draw the same mask.
  EXPECT_NE(sa.MaskingValue(), Settings(c).MaskingValue());
  // A masked amount reads back as its real value but is not held as it.
  Masked cash = sa.MakeMasked(250);
  EXPECT_EQ(cash.Get(), 250);
  EXPECT_NE(cash.Held(), 250);
  // Spending past zero has to work: 250 - 300 is -50, held as the mask plus the value.
  cash.Set(cash.Get() - 300);
  EXPECT_EQ(cash.Get(), -50);
  EXPECT_EQ(cash.Held(), sa.MaskingValue() - 50);

  // Engines a and b share a seed but no state, so writes to one must not show in the other.
  sa.errorText = "Connection problem, please try again";
  sa.ourTeam = 2;
  EXPECT_TRUE(Settings(b).errorText.empty());
  EXPECT_EQ(Settings(b).ourTeam, 0);
}

TEST(GameSettings, StateSurvivesSceneLoads) {
  engine::Engine engine(Quiet(3));
  // Scenes are loaded by the order they were added: Menu is 0 and Map is 1.
  engine.Scenes().Add({"Menu", [](engine::Engine&) {}});
  engine.Scenes().Add({"Map", [](engine::Engine&) {}});
  GameSettings& s = engine.Emplace<GameSettings>();
  const int mask = s.MaskingValue();
  s.ourTeam = 1;
  s.errorText = "Unable to create / join new room, please try again";
  engine.LoadScene(1);
  engine.Step(1.0 / 60);
  engine.LoadScene(0);
  engine.Step(1.0 / 60);
  // The same address and mask show that the component was kept, not built again with a new draw.
  EXPECT_EQ(&Settings(engine), &s);
  EXPECT_EQ(s.MaskingValue(), mask);
  EXPECT_EQ(s.ourTeam, 1);
  EXPECT_EQ(s.errorText, "Unable to create / join new room, please try again");
}

// Names and keys sit in two parallel arrays, so an entry added to just one shifts every later
// pair. Checks at the start, at the buy menu and at index 16 catch such a shift.
TEST(GameSettings, KeyTableIsIndexAligned) {
  engine::Engine engine(Quiet(1));
  const GameSettings& s = engine.Emplace<GameSettings>();
  EXPECT_EQ(s.playerKeysNames[GameSettings::kBuyMenuKeyIndex], "Buy Menu");
  EXPECT_EQ(s.playerKeys[GameSettings::kBuyMenuKeyIndex], engine::Key::B);
  EXPECT_EQ(s.playerKeysNames[0], "Fire");
  EXPECT_EQ(s.playerKeys[0], engine::Key::Mouse0);
  EXPECT_EQ(s.playerKeysNames[16], "Team Chat");
  EXPECT_EQ(s.playerKeys[16], engine::Key::Y);
}

}  // namespace
}  // namespace game
