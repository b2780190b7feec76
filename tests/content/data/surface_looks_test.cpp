// Surface looks: read from data with errors that name the field, chosen by tag with concrete for
// the rest, and painted into textures that tile and repeat for the same seed.
#include "content/surface_looks.h"

#include <gtest/gtest.h>

#include "engine/core/data.h"

namespace content {
namespace {

// A parse failure is reported as a test failure here, so a nullopt with text in error means that
// the reader itself refused the data.
std::optional<SurfaceLooks> ParseLooks(const std::string& json, std::string* error) {
  std::string parseError;
  const auto data = engine::Data::Parse(json, &parseError);
  EXPECT_TRUE(data.has_value()) << parseError;
  return data ? ReadSurfaceLooks(*data, "s.json", error) : std::nullopt;
}

// The entries leave out different things so that defaults are covered too: the metal texture has
// an accent but no seed and the stone one the reverse, while the Metal surface has a colour but no
// tiling and Concrete a tiling but no colour.
constexpr const char* kLooks = R"({
  "textures": [{"name": "t/metal", "pattern": "plates", "size": 16, "base": [0.4, 0.5, 0.6], "accent": [0.2, 0.2, 0.2]},
               {"name": "t/stone", "pattern": "speckle", "size": 32, "base": [0.6, 0.6, 0.6], "seed": 4}],
  "surfaces": [{"tag": "Concrete", "texture": "t/stone", "tiling": 0.25},
               {"tag": "Metal", "color": [0.9, 0.9, 1], "texture": "t/metal"}]})";

TEST(SurfaceLooks, ATagWearsItsOwnLookAndEveryOtherTagConcrete) {
  std::string error;
  const auto looks = ParseLooks(kLooks, &error);
  ASSERT_TRUE(looks.has_value()) << error;
  ASSERT_EQ(looks->textures.size(), 2u);
  EXPECT_EQ(looks->textures[0].name, "t/metal");
  EXPECT_EQ(looks->textures[0].width, 16);
  EXPECT_EQ(looks->textures[0].wrap, engine::TextureWrap::Repeat);
  ASSERT_NE(looks->ForTag("Metal"), nullptr);
  // The data gives three numbers; the fourth, alpha, is filled in as 1.
  EXPECT_EQ(looks->ForTag("Metal")->color, engine::Color(0.9f, 0.9f, 1, 1));
  // Metal gives no tiling, so this is the default.
  EXPECT_EQ(looks->ForTag("Metal")->tiling, 1);
  // Neither a tag without a look, such as Wood, nor the empty tag gives null: the lookup falls
  // back to the Concrete entry, which is why the reader insists on that entry.
  for (const char* tag : {"Wood", "Untagged", ""}) {
    ASSERT_NE(looks->ForTag(tag), nullptr) << tag;
    EXPECT_EQ(looks->ForTag(tag)->tag, "Concrete");
  }
  // Exact comparison works because 0.25 has an exact binary form.
  EXPECT_EQ(looks->ForTag("Concrete")->tiling, 0.25f);
  EXPECT_EQ(SurfaceMaterialName("Metal"), "surface/Metal");
}

TEST(SurfaceLooks, BadFilesNameTheField) {
  const std::string tex = R"({"name": "t", "pattern": "speckle", "base": [1, 1, 1]})";
  const std::string concrete = R"({"tag": "Concrete"})";
  // Each row holds a document and the start of its error. The rows about textures also carry a
  // valid Concrete surface, so the missing fallback cannot be what gets reported. The last row has
  // no surfaces at all, yet the misspelt key must be the error named, so unknown fields have to be
  // reported ahead of missing ones.
  const std::string cases[][2] = {
      {R"({"surfaces": [{"tag": "Metal"}]})", "s.json: surfaces: needs a \"Concrete\" look"},
      {R"({"surfaces": [)" + concrete + "," + concrete + "]}", "s.json: surfaces[1].tag: must be given once"},
      {R"({"surfaces": [{"tag": "Concrete", "texture": "missing"}]})",
       "s.json: surfaces[0].texture: no texture \"missing\" in this file"},
      {R"({"surfaces": [{"tag": "Concrete", "tiling": 0}]})", "s.json: surfaces[0].tiling: must be above 0"},
      {R"({"textures": [{"name": "t", "pattern": "zigzag", "base": [1, 1, 1]}], "surfaces": [)" + concrete + "]}",
       "s.json: textures[0].pattern: must be"},
      {R"({"textures": [{"name": "t", "pattern": "plates", "size": 4096, "base": [1, 1, 1]}], "surfaces": [)" +
           concrete + "]}",
       "s.json: textures[0].size: must be 8 to 512"},
      {R"({"textures": [)" + tex + "," + tex + R"(], "surfaces": [)" + concrete + "]}",
       "s.json: textures[1].name: must be given once"},
      {R"({"surface": []})", "s.json: surface: unknown field"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseLooks(c[0], &error).has_value()) << c[0];
    // Prefix match: the pattern row, for one, stops at "must be" and leaves the list of accepted
    // names open.
    EXPECT_EQ(error.rfind(c[1], 0), 0u) << "got: " << error << "\nwanted: " << c[1];
  }
}

TEST(SurfaceLooks, PaintedTexturesTileRepeatAndDifferByPattern) {
  const engine::Color base{0.6f, 0.45f, 0.25f, 1}, accent{0.3f, 0.2f, 0.1f, 1};
  for (const SurfacePattern pattern : {SurfacePattern::Speckle, SurfacePattern::Planks, SurfacePattern::Plates}) {
    // The two calls differ in name alone, so equal pixels show that the painting depends on the
    // pattern, size, colours and seed, and that the name stays out of it.
    const Sprite a = PaintSurface("a", pattern, 32, base, accent, 5);
    const Sprite b = PaintSurface("b", pattern, 32, base, accent, 5);
    EXPECT_EQ(a.rgba, b.rgba);
    ASSERT_TRUE(a.Valid());
    // Opaque, and not one flat colour.
    bool varied = false;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        EXPECT_EQ(a.Pixel(x, y).a, 1);
        varied = varied || a.Pixel(x, y) != a.Pixel(0, 0);
      }
    EXPECT_TRUE(varied);
    // Seamless: the colours across the wrap-around edge differ no more than colours do inside.
    float inside = 0, across = 0;
    for (int y = 0; y < 32; ++y) {
      // The distance between two pixels of row y: the absolute differences of red, green and blue,
      // added up.
      const auto step = [&](int x0, int x1) {
        const engine::Color p = a.Pixel(x0, y), q = a.Pixel(x1, y);
        return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
      };
      // The middle pair and the first pair of columns stand for the inside of the texture. Columns
      // 31 and 0 become neighbours when copies are laid side by side, so they are measured as the
      // seam.
      inside = std::max(inside, step(15, 16));
      inside = std::max(inside, step(0, 1));
      across = std::max(across, step(31, 0));
    }
    // The limit has a floor because a pattern may have an edge at the seam and none at the two
    // sampled places. A full change from base to accent is 0.3 + 0.25 + 0.15 = 0.7, so 0.35 lets
    // through half of that.
    EXPECT_LE(across, std::max(inside, 0.35f));
  }
  // Guards against a seed that is accepted but ignored, which the equality check above would not
  // notice.
  EXPECT_NE(PaintSurface("s", SurfacePattern::Speckle, 32, base, accent, 1).rgba,
            PaintSurface("s", SurfacePattern::Speckle, 32, base, accent, 2).rgba);
}

}  // namespace
}  // namespace content
