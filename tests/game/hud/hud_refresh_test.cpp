// The HUD's per-frame refresh on a built element tree (1280 x 720): the soldier's texts, the
// crosshair and the scope, the damage overlay, the prompts, and the feed and chat lines with the
// HUD's own colour tags around texts that peers cannot restyle.
#include "game/hud/hud_refresh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/core/engine.h"
#include "game/hud/hit_indicator.h"
#include "game/hud/hud_elements.h"
#include "game/hud/hud_readout.h"
#include "game/hud/touch_controls.h"
#include "game/settings/game_settings.h"
#include "hud_engine.h"

namespace game {
namespace {

using engine::Color;
using engine::Vec2;

constexpr float W = 1280, H = 720;

// Each test edits in_ or hit_, calls Refresh() and reads the elements in h_. GoogleTest builds a
// new fixture per test, so state carries over between the refreshes of one test but not from one
// test to the next.
class HudRefreshTest : public testing::HudEngineTest {
 protected:
  // The base constructor runs first, so the engine has its modules and screen size before
  // InitializeGUI builds the elements. Pure red as the HUD colour makes the HUD's own tags easy to
  // recognise below: they read #FF0000.
  HudRefreshTest() : HudEngineTest(static_cast<int>(W), static_cast<int>(H)) {
    look_.hudColor = {1, 0, 0, 1};
    TouchLayout layout;
    h_ = InitializeGUI(engine_, HudSprites{}, look_, 3, 2, layout);
    in_.hasSoldier = true;
    in_.currentHP = 87;
    in_.weapon = WeaponReadout{"Rifle", 24, 90};
    // The readout holds a pointer to the fixture's own indicator, so a test that changes hit_
    // affects the next Refresh() without assigning it again.
    in_.hit = &hit_;
    in_.hudColor = look_.hudColor;
  }
  void Refresh() { refresh_.Refresh(in_, h_, W, H, static_cast<int>(H)); }
  static Vec2 At(const engine::Component* c) {
    const engine::Vec3 p = c->GetTransform().Position();
    return {p.x, p.y};
  }
  static Vec2 Size(const engine::Component* c) { return c->Object().GetComponent<engine::RectTransform>()->sizeDelta; }
  bool ScopeShown() const { return h_.sniperScope->Object().ActiveSelf(); }

  HudLook look_;
  HudElements h_;
  // This object remembers things between frames (the last scope sprite and its ratio, whether the
  // damage overlay was showing), so consecutive refreshes must go through the same instance.
  HudRefresh refresh_;
  HudReadout in_;
  HitIndicator hit_;
};

TEST_F(HudRefreshTest, HealthAndWeaponShowForALivingSoldierAndNotOtherwise) {
  Refresh();
  EXPECT_EQ(h_.hpText->text, "87 HP");
  EXPECT_EQ(h_.weaponAndAmmoText->text, "24 / 90 Rifle");
  in_.weapon.reset();
  Refresh();
  EXPECT_EQ(h_.weaponAndAmmoText->text, "");
  EXPECT_EQ(h_.hpText->text, "87 HP");

  in_.weapon = WeaponReadout{"Sniper", 5, 10};
  in_.currentScopeTexture = {"scope", {0, 0, 300, 100}};
  // The changed field of view makes the soldier count as aiming, which leaves the crosshair alone.
  // It is not what shows the scope: the scope test below sets only the sprite.
  in_.currentFOV = 20;
  Refresh();
  EXPECT_TRUE(ScopeShown());
  // Death, or no soldier at all: both texts empty, crosshair and scope hidden.
  for (const bool killed : {true, false}) {
    // The first pass is a killed soldier who is still present, the second is no soldier and no
    // kill, so each condition has to blank the HUD by itself.
    in_.playerKilled = killed;
    in_.hasSoldier = killed;
    Refresh();
    EXPECT_EQ(h_.hpText->text, "");
    EXPECT_EQ(h_.weaponAndAmmoText->text, "");
    EXPECT_FALSE(h_.crosshairRoot->ActiveSelf());
    EXPECT_FALSE(ScopeShown());
    // The remembered sprite has to be dropped along with the scope. The readout still names the
    // same sprite, and the next living frame must treat it as new.
    EXPECT_FALSE(refresh_.scopeTextureTmp);
  }
  // The next soldier aiming the same scope sets it up again.
  in_.playerKilled = false;
  in_.hasSoldier = true;
  // This also writes the health text again after the loop emptied it, which the check after
  // leaving the room depends on.
  Refresh();
  EXPECT_TRUE(ScopeShown());
  EXPECT_FALSE(h_.crosshairRoot->ActiveSelf());  // aiming: the crosshair stays as it was

  // Leaving the room: the texts keep what they show.
  in_.leavingRoom = true;
  // A missing soldier blanked the texts in the loop above; with leavingRoom set the same condition
  // must not touch them.
  in_.hasSoldier = false;
  Refresh();
  EXPECT_EQ(h_.hpText->text, "87 HP");
}

TEST_F(HudRefreshTest, CrosshairBarsSitSevenPlusTheGapFromTheCentre) {
  in_.crosshairGap = 5;
  Refresh();
  EXPECT_TRUE(h_.crosshairRoot->ActiveSelf());
  // The bars are ordered top, bottom, left, right, with y growing upwards. A gap of 5 gives 7 + 5
  // = 12 pixels from the centre at (640, 360).
  EXPECT_EQ(At(h_.crosshairSet[0].Get()), Vec2(640, 360 + 12));
  EXPECT_EQ(At(h_.crosshairSet[1].Get()), Vec2(640, 360 - 12));
  EXPECT_EQ(At(h_.crosshairSet[2].Get()), Vec2(640 - 12, 360));
  EXPECT_EQ(At(h_.crosshairSet[3].Get()), Vec2(640 + 12, 360));
  // Aimed (another field of view), the bars are neither moved nor hidden.
  in_.currentFOV = 40;
  // If this gap were applied, the top bar would move to 360 + 22.5 = 382.5; it has to stay at 372.
  in_.crosshairGap = 15.5f;
  Refresh();
  EXPECT_TRUE(h_.crosshairRoot->ActiveSelf());
  EXPECT_EQ(At(h_.crosshairSet[0].Get()), Vec2(640, 372));
}

TEST_F(HudRefreshTest, TheScopeKeepsItsSpritesShapeAtFullHeight) {
  in_.currentScopeTexture = {"scope", {0, 0, 300, 100}};
  Refresh();
  EXPECT_TRUE(ScopeShown());
  // The sprite is 300 x 100, a ratio of 3, so a height of 720 gives a width of 2160. That is wider
  // than the screen, and the scope stays centred.
  EXPECT_NEAR(Size(h_.sniperScope.Get()).x, 2160, 1e-3f);
  EXPECT_EQ(Size(h_.sniperScope.Get()).y, 720);
  EXPECT_EQ(At(h_.sniperScope.Get()), Vec2(640, 360));
  EXPECT_EQ(h_.sniperScope->sprite.name, "scope");
  EXPECT_FLOAT_EQ(refresh_.scopeTextureRatio, 3);
  // A sprite without height, or none, hides it.
  for (const engine::Sprite& s : {engine::Sprite{"flat", {0, 0, 300, 0}}, engine::Sprite{}}) {
    in_.currentScopeTexture = s;
    Refresh();
    EXPECT_FALSE(ScopeShown()) << s.name;
    // The width from the earlier valid sprite remains, which shows that a sprite with no height
    // never reaches the size calculation.
    EXPECT_NEAR(Size(h_.sniperScope.Get()).x, 2160, 1e-3f) << s.name;
  }
}

TEST_F(HudRefreshTest, TheDamageOverlayFadesAndIsClearedOnceAfterwards) {
  hit_.Hit(3);  // from the left
  hit_.doingHitDetector = true;
  hit_.redScreenFade = 3.5f;
  Refresh();
  EXPECT_EQ(Size(h_.redScreen.Get()), Vec2(W, H));
  // A fade of 3.5 comes out as an alpha of 0.5, so the fade value is not itself the alpha.
  EXPECT_EQ(h_.redScreen->color, Color(1, 0, 0, 0.5f));
  // Marker 2 is the left one and marker 0 the top one. The expected alpha is read from the
  // indicator, so the check that follows makes sure it is not simply zero.
  EXPECT_EQ(h_.hitDetectorSet[2]->color, Color(1, 1, 1, hit_.hitLeftFade));
  EXPECT_GT(hit_.hitLeftFade, 0);
  EXPECT_EQ(h_.hitDetectorSet[0]->color, Color(1, 1, 1, hit_.hitTopFade));
  // This flag is how the next frame without a hit knows that there is an overlay to clear.
  EXPECT_TRUE(refresh_.previousHitDetector);

  hit_.Clear();
  Refresh();
  EXPECT_EQ(h_.redScreen->color, Color(1, 1, 1, 0));
  for (const auto& marker : h_.hitDetectorSet) EXPECT_EQ(marker->color, Color(1, 1, 1, 0));
  EXPECT_EQ(Size(h_.redScreen.Get()), Vec2(W, H));  // it keeps its full size
  // Later frames leave them alone.
  h_.redScreen->color = {0, 1, 0, 1};
  Refresh();
  EXPECT_EQ(h_.redScreen->color, Color(0, 1, 0, 1));
}

TEST_F(HudRefreshTest, PromptsFollowTheRespawnPurchaseAndAmmunitionState) {
  struct Case {
    bool hasSoldier;
    int respawn, purchase;
    bool inBuySpot;
    const char *respawnText, *buyText, *refillText;
  };
  // A respawn time of 0 still shows its prompt and -1 does not. With a soldier the buy prompt
  // needs purchase time left and shows the seconds; without one it appears without them, even when
  // 9 remain. Only the refill prompt depends on the buy spot.
  const Case cases[] = {
      {true, -1, 0, false, "", "", ""},
      {true, 0, 7, true, "You will respawn in: 0 seconds", "Tap here to open Buy Menu\n7 seconds left",
       "Tap here to refill ammo"},
      {false, 4, 0, false, "You will respawn in: 4 seconds", "Tap here to open Buy Menu\n", ""},
      {false, -1, 9, false, "", "Tap here to open Buy Menu\n", ""},
      {true, -1, 1, false, "", "Tap here to open Buy Menu\n1 seconds left", ""},
  };
  // The rows share one fixture, so each also checks that the previous row's prompts are replaced,
  // such as the refill text that must vanish in the third.
  for (const Case& c : cases) {
    in_.hasSoldier = c.hasSoldier;
    in_.currentRespawnTime = c.respawn;
    in_.timeToPurchase = c.purchase;
    in_.inBuySpot = c.inBuySpot;
    Refresh();
    const std::string what =
        std::to_string(c.hasSoldier) + " " + std::to_string(c.respawn) + " " + std::to_string(c.purchase);
    for (const ShadowedText* s : {&h_.respawnTimeText, &h_.buyMenuText, &h_.refillAmmoText})
      EXPECT_EQ(s->mainText->text, s->textShadow->text) << what;
    EXPECT_EQ(h_.respawnTimeText.mainText->text, c.respawnText) << what;
    EXPECT_EQ(h_.buyMenuText.mainText->text, c.buyText) << what;
    EXPECT_EQ(h_.refillAmmoText.mainText->text, c.refillText) << what;
  }
}

TEST_F(HudRefreshTest, CashAndRoundTime) {
  in_.roundTimeString = "04:59";
  Refresh();
  EXPECT_EQ(h_.roundTimeText->text, "04:59");
  EXPECT_EQ(h_.cashText->text, "");  // no cash economy in the room yet
  // Until this is set the readout holds no cash value at all, which is different from a balance of
  // 0.
  in_.cash = CashReadout{1250, {0, 1, 0, 1}, {1, 1, 0, 1}, "+300"};
  Refresh();
  EXPECT_EQ(h_.cashText->text, "1250 $");
  EXPECT_EQ(h_.cashText->color, Color(0, 1, 0, 1));
  EXPECT_EQ(h_.addMoreCashText->text, "+300");
  EXPECT_EQ(h_.addMoreCashText->color, Color(1, 1, 0, 1));
}

// The visible characters of a text as the renderer shows it, and its runs' colours.
struct Shown {
  std::string visible;
  std::vector<Color> colours;
};
// Runs() resolves the colour tags, so a tag that took effect is gone from the plain text and one
// that stayed inert is still there to compare.
Shown Parse(const engine::Text& t) {
  const engine::RichText r = t.Runs();
  Shown s{r.plain, {}};
  // These three bytes are U+2060, the invisible word joiner that the HUD puts after a peer's "<"
  // to break up the tag. Removing it leaves what a player sees.
  for (std::size_t at; (at = s.visible.find("\xE2\x81\xA0")) != std::string::npos;) s.visible.erase(at, 3);
  for (const auto& run : r.runs) s.colours.push_back(run.color);
  return s;
}

TEST_F(HudRefreshTest, FeedLinesCarryTheHudsColoursAndPeerMarkupStaysInert) {
  const std::vector<FeedLineView> feed = {
      {"<color=#00FF00>Bob</color>", "[Rifle]", "Ann<", {0, 0, 1, 1}, {1, 1, 0, 1}},
      {"", "Ann joined", "", {}, {}},
  };
  in_.actionReports = feed;
  Refresh();
  EXPECT_EQ(h_.actionReports[0].mainText->text, "Some text goes here");  // only when flagged
  in_.updateActionReports = true;
  Refresh();
  const ShadowedText& first = h_.actionReports[0];
  const Shown shown = Parse(*first.mainText.Get());
  EXPECT_EQ(shown.visible, "<color=#00FF00>Bob</color> [Rifle] Ann<");
  // The white runs are the spaces between the parts: they lie outside the tags and keep the text's
  // own colour. The middle part takes the HUD's red.
  EXPECT_EQ(shown.colours, (std::vector<Color>{{0, 0, 1, 1}, {1, 1, 1, 1}, {1, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 0, 1}}));
  EXPECT_EQ(Parse(*first.textShadow.Get()).visible, "<color=#00FF00>Bob</color> [Rifle] Ann<");
  EXPECT_EQ(At(first.mainText.Get()), Vec2(W - 10, H - 10));
  EXPECT_EQ(At(first.textShadow.Get()), Vec2(W - 9, H - 11));

  const ShadowedText& second = h_.actionReports[1];
  // An empty name produces neither a tag nor a leading space, but the space after the middle part
  // remains.
  EXPECT_EQ(second.mainText->text, "<color=#FF0000>Ann joined</color> ");
  EXPECT_EQ(second.textShadow->text, "Ann joined ");
  // Each further feed line sits 25 pixels lower: 10 + 25 = 35 from the top.
  EXPECT_EQ(At(second.mainText.Get()), Vec2(W - 10, H - 35));
  // A slot with no entry is emptied, which also removes the placeholder it was built with.
  EXPECT_EQ(h_.actionReports[2].mainText->text, "");
  EXPECT_EQ(h_.actionReports[2].textShadow->text, "");

  // More entries than slots: the first three show.
  const std::vector<FeedLineView> many(5, FeedLineView{"", "x", "", {}, {}});
  in_.actionReports = many;
  Refresh();
  EXPECT_EQ(h_.actionReports[2].textShadow->text, "x ");
}

TEST_F(HudRefreshTest, PeerTextsAreCutAndLoseControlAndDirectionCharacters) {
  const std::string longName(1024, 'n');
  // The literals are split because a hex escape takes in every hex digit after it, and "c" and "e"
  // are hex digits. The last text starts with U+202E, which would reverse the direction of what
  // follows.
  const std::vector<FeedLineView> feed = {{longName,
                                           "a\nb\x1b"
                                           "c",
                                           "\xE2\x80\xAE"
                                           "evil",
                                           {},
                                           {}}};
  in_.actionReports = feed;
  in_.updateActionReports = true;
  Refresh();
  // The name is cut from 1024 to 64 characters, and the newline, escape and direction characters
  // are dropped without a space in their place. The shadow is compared because it carries no
  // colour tags.
  EXPECT_EQ(h_.actionReports[0].textShadow->text, std::string(64, 'n') + " abc evil");
}

TEST_F(HudRefreshTest, ChatLinesShowWhileTheirTimerRunsOrTheInputIsOpen) {
  const std::vector<ChatLineView> chat = {
      {"<b>Zed", {0, 1, 0, 1}, "hi <i>all", "[T]", 3},
      {"Ann", {0, 0, 1, 1}, "old", "", 0},
  };
  in_.chatMessages = chat;
  in_.updateChatMessages = true;
  Refresh();
  const ShadowedText& first = h_.chatMessages[0];
  // Both the name and the message get a word joiner after "<", so neither can open a bold or
  // italic tag.
  EXPECT_EQ(first.textShadow->text,
            "[T] <\xE2\x81\xA0"
            "b>Zed: hi <\xE2\x81\xA0"
            "i>all");
  const Shown shown = Parse(*first.mainText.Get());
  EXPECT_EQ(shown.visible, "[T] <b>Zed: hi <i>all");
  // The runs are the prefix in the HUD's red, a white space, the name with its colon in the
  // player's green, and the message in red.
  EXPECT_EQ(shown.colours, (std::vector<Color>{{1, 0, 0, 1}, {1, 1, 1, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}}));
  EXPECT_EQ(At(first.mainText.Get()), Vec2(10, 300));
  EXPECT_EQ(At(first.textShadow.Get()), Vec2(11, 299));
  EXPECT_EQ(h_.chatMessages[1].mainText->text, "");  // its timer ran out

  in_.chatOpen = true;
  Refresh();
  EXPECT_EQ(h_.chatMessages[1].mainText->text, "<color=#0000FF>Ann: </color><color=#FF0000>old</color>");
  // Chat lines stack upwards, 25 pixels per slot from y = 300, whereas the feed runs downwards.
  EXPECT_EQ(At(h_.chatMessages[1].mainText.Get()), Vec2(10, 325));
}

}  // namespace
}  // namespace game
