// The HUD's generated images: each has its size and its shape (opaque where the shape is,
// clear around it), and the shipped HUD names them all.
#include "content/hud_sprites.h"

#include <gtest/gtest.h>

#include "content/component_types.h"
#include "content/content_loader.h"
#include "platform/host/host_platform.h"

namespace content {
namespace {

TEST(HudSprites, EachHasItsSizeAndShape) {
  struct Case {
    const char* name;
    int width, height;
    int solidX, solidY;  // a pixel inside the shape
    int clearX, clearY;  // a pixel outside it
  };
  const Case cases[] = {
      {kHudHitMarker, 128, 31, 64, 20, 64, 1},  {kHudPad, 120, 120, 2, 60, 0, 0},
      {kHudKnob, 100, 100, 50, 50, 0, 0},       {kHudFireIcon, 64, 64, 32, 40, 4, 4},
      {kHudReloadIcon, 64, 64, 13, 32, 32, 32}, {kHudAimIcon, 64, 64, 32, 32, 12, 12},
      {kHudJumpIcon, 64, 64, 32, 20, 4, 40},    {kHudSwitchIcon, 64, 64, 30, 21, 30, 32},
      {kHudScope, 512, 256, 2, 2, 200, 100},
  };
  const std::vector<Sprite> sprites = MakeHudSprites();
  ASSERT_EQ(sprites.size(), 10u);
  const auto find = [&](const char* name) -> const Sprite* {
    for (const Sprite& s : sprites)
      if (s.name == name) return &s;
    return nullptr;
  };
  for (const Case& c : cases) {
    const Sprite* s = find(c.name);
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(s->width, c.width) << c.name;
    EXPECT_EQ(s->height, c.height) << c.name;
    EXPECT_GT(s->Pixel(c.solidX, c.solidY).a, 0.3f) << c.name;
    EXPECT_EQ(s->Pixel(c.clearX, c.clearY).a, 0) << c.name;
  }
  const Sprite* white = find(kHudWhite);
  ASSERT_NE(white, nullptr);
  EXPECT_EQ(white->Pixel(0, 0), engine::Color(1, 1, 1, 1));
  EXPECT_EQ(white->Pixel(3, 3), engine::Color(1, 1, 1, 1));
  // The pad's face is faint, the knob half seen, so the soldier's view shows through.
  EXPECT_LT(find(kHudPad)->Pixel(60, 60).a, 0.3f);
  EXPECT_EQ(find(kHudScope)->Pixel(2, 2), engine::Color(0, 0, 0, 1));
}

TEST(HudSprites, TheShippedHudNamesOnlyGeneratedSprites) {
  engine::ComponentTypes types;
  RegisterComponentTypes(types);
  std::string error;
  const auto content = LoadContent(platform::BuiltInAssetRoot(), &types, &error);
  ASSERT_NE(content, nullptr) << error;
  int named = 0;
  for (const engine::ObjectTemplate& t : content->templates)
    for (const engine::ComponentSpec& c : t.root.components)
      if (c.type == "RoomUI")
        for (const auto& [field, value] : c.fields.AsTable())
          if (value.IsString()) {
            EXPECT_NE(content->FindSprite(value.AsString()), nullptr) << field;
            ++named;
          }
  EXPECT_EQ(named, 9);
}

}  // namespace
}  // namespace content
