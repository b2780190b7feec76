// The HUD's moment-to-moment state: the crosshair's ease back to rest and the frame-rate meter.
#include "game/hud/hud_state.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(HudState, AShotOpensTheCrosshairAndItEasesBackToRest) {
  HudState hud;
  hud.WidenCrosshair();
  EXPECT_EQ(hud.crosshairGap, HudState::kShotCrosshairGap);
  hud.Frame(0.02f, 1);
  EXPECT_NEAR(hud.crosshairGap, 15.5f - 10.5f * 0.02f * 10.5f, 1e-4f);  // 21 % of the way in one frame
  for (int i = 0; i < 120; ++i) hud.Frame(0.02f, 1);
  EXPECT_NEAR(hud.crosshairGap, HudState::kRestingCrosshairGap, 1e-3f);
  // A frame long enough to cover the whole distance lands exactly at rest, never past it.
  hud.WidenCrosshair();
  hud.Frame(1, 1);
  EXPECT_EQ(hud.crosshairGap, HudState::kRestingCrosshairGap);
}

TEST(HudState, TheMeterReportsTheMeanRateOncePerInterval) {
  // Frame times that binary fractions hold exactly, so the intervals end where they should.
  HudState steady;
  steady.frameRate.updateInterval = 0.5f;
  steady.frameRate.Start();
  int reports = 0;
  for (int i = 0; i < 100; ++i)
    if (const auto r = steady.Frame(1.0f / 32, 1)) {
      ++reports;
      EXPECT_FLOAT_EQ(*r, 32);
    }
  EXPECT_EQ(reports, 6);  // one every 16 frames

  // Four frames at 32 per second and two at 16 make a quarter second: the mean of the six rates.
  HudState mixed;
  mixed.frameRate.updateInterval = 0.25f;
  mixed.frameRate.Start();
  for (const float dt : {1.0f / 32, 1.0f / 16, 1.0f / 32, 1.0f / 16, 1.0f / 32})
    EXPECT_FALSE(mixed.Frame(dt, 1).has_value());
  const auto rate = mixed.Frame(1.0f / 32, 1);
  ASSERT_TRUE(rate.has_value());
  EXPECT_FLOAT_EQ(*rate, (4 * 32.0f + 2 * 16.0f) / 6);

  // A paused game (time scale 0) measures 0; a frame of no time adds nothing and cannot divide.
  HudState paused;
  paused.frameRate.updateInterval = 0.1f;
  paused.frameRate.Start();
  std::optional<float> last;
  for (int i = 0; i < 10 && !last; ++i) last = paused.Frame(i == 0 ? 0.0f : 0.02f, 0);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(*last, 0);
}

}  // namespace
}  // namespace game
