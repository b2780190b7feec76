// Textures from image files and from code, the texture library's handles and refusals, and
// materials' named properties and their main texture's handle.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/render/texture_library.h"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine {
namespace {

// Each test gets its own engine, texture library and scratch directory. The destructor body runs
// before the members are destroyed, so the directory goes away while the engine is still alive.
class TextureTest : public ::testing::Test {
 protected:
  TextureTest() {
    // Test names are unique within a fixture, so the name in the path keeps tests that run side by
    // side out of each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("skarnhold_texture_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  ~TextureTest() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& file) const { return (dir_ / file).string(); }

  // Members are initialised in declaration order and textures_ refers to an object made through
  // engine_, so engine_ has to stay above it.
  Engine engine_{EngineOptions{.echoLog = false}};
  TextureLibrary& textures_ = engine_.Emplace<TextureLibrary>();
  std::filesystem::path dir_;
};

TEST_F(TextureTest, AnImageFileLoadsWithItsRowsFromTheTop) {
  // 3 x 2: red, green, blue on top; white, black, half-transparent grey below.
  const unsigned char pixels[] = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                                  255, 255, 255, 255, 0, 0,   0, 255, 128, 128, 128, 128};
  // The last argument is the row stride, 3 pixels of 4 bytes or 12 bytes. The writer returns 0 on
  // failure; asserting here keeps a full disk from looking like a loader fault.
  ASSERT_NE(stbi_write_png(Path("small.png").c_str(), 3, 2, 4, pixels, 3 * 4), 0);
  const TextureId id = textures_.Load("small", Path("small.png"));
  ASSERT_NE(id, TextureId::None);
  const Texture* t = textures_.Get(id);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width, 3);
  EXPECT_EQ(t->height, 2);
  EXPECT_EQ(t->Pixel(0, 0), Color(1, 0, 0, 1));
  EXPECT_EQ(t->Pixel(2, 0), Color(0, 0, 1, 1));
  EXPECT_EQ(t->Pixel(1, 1), Color(0, 0, 0, 1));
  // Alpha byte 128 becomes 128 / 255, about 0.502. The comparison has a tolerance because the
  // loader may reach that float by another route than this division.
  EXPECT_NEAR(t->Pixel(2, 1).a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(t->Pixel(3, 0), Color::Clear());  // off the picture
  EXPECT_EQ(textures_.Find("small"), id);

  // Grey without alpha comes out as opaque RGBA.
  const unsigned char grey[] = {10, 200};
  // stb writes a one-channel picture to BMP as 24-bit colour without alpha, so the alpha of 1
  // checked below has to be supplied on loading.
  ASSERT_NE(stbi_write_bmp(Path("grey.bmp").c_str(), 2, 1, 1, grey), 0);
  const Texture* g = textures_.Get(textures_.Load("grey", Path("grey.bmp")));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Pixel(1, 0), Color(200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1));
}

TEST_F(TextureTest, UnreadableFilesAreRefusedWithAReasonAndChangeNothing) {
  const unsigned char pixels[] = {1, 2, 3, 4};
  ASSERT_NE(stbi_write_png(Path("ok.png").c_str(), 1, 1, 4, pixels, 4), 0);
  const auto size = std::filesystem::file_size(Path("ok.png"));
  // The remaining half still begins with the eight-byte PNG signature, so the refusal has to come
  // from further inside the file, unlike text.png, which fails at its first bytes.
  std::filesystem::resize_file(Path("ok.png"), size / 2);  // cut short
  std::ofstream(Path("text.png")) << "not a picture at all";
  for (const char* file : {"missing.png", "ok.png", "text.png"}) {
    std::string error;
    EXPECT_EQ(textures_.Load("bad", Path(file), &error), TextureId::None) << file;
    // The message must quote the texture's name as the caller gave it, which here differs from the
    // name of the file.
    EXPECT_NE(error.find("\"bad\""), std::string::npos) << error;
  }
  EXPECT_EQ(textures_.Find("bad"), TextureId::None);
  // A null pointer with a length of zero is refused like any other undecodable input.
  EXPECT_EQ(textures_.Decode("bad", nullptr, 0), TextureId::None);
  // Three failed loads and one failed decode make at least four lines, so failures are logged even
  // when no error string is passed, as in the Decode call.
  EXPECT_GE(engine_.GetLog().Lines().size(), 4u);
}

TEST_F(TextureTest, GeneratedTexturesReplaceByNameKeepingTheirHandle) {
  Texture t("skin/button", 4, 2);
  t.Fill({0.2f, 0.4f, 0.6f, 1});
  // Read before the first Add, because the check below needs the value from before the library
  // changed.
  const unsigned revision = textures_.Revision();
  const TextureId id = textures_.Add(t);
  ASSERT_NE(id, TextureId::None);
  EXPECT_GT(textures_.Revision(), revision);
  // The same name goes in again with one pixel changed. Code that kept the handle then sees the
  // new picture, and the version of 2 tells it that its contents were replaced.
  t.SetPixel(3, 1, {1, 1, 1, 1});
  EXPECT_EQ(textures_.Add(t), id);
  EXPECT_EQ(textures_.Get(id)->version, 2u);
  EXPECT_EQ(textures_.Get(id)->Pixel(3, 1), Color(1, 1, 1, 1));
  Texture wrong("wrong", 4, 4);
  // A 4 x 4 picture has 16 pixels, which seven entries cannot hold; Add has to compare the data
  // with the stated size before accepting it.
  wrong.rgba.resize(7);
  EXPECT_EQ(textures_.Add(wrong), TextureId::None);
  EXPECT_EQ(textures_.Add(Texture("empty", 0, 0)), TextureId::None);
}

TEST_F(TextureTest, MaterialsKeepNamedPropertiesAndFindTheirMainTextureOnceItExists) {
  Material m("Team");
  m.SetColor("_Color", {0.5f, 0.5f, 1, 1});
  m.SetTexture("_MainTex", "uniform");
  m.SetColor("_EmissionColor", {1, 0, 0, 1});
  m.SetTexture("_DetailTex", "dirt");
  // Without a name, GetColor reads "_Color", just as MainTexture reads "_MainTex".
  EXPECT_EQ(m.GetColor(), Color(0.5f, 0.5f, 1, 1));
  EXPECT_EQ(m.MainTexture(), "uniform");
  EXPECT_EQ(m.GetTexture("_MainTex"), "uniform");
  EXPECT_EQ(m.GetColor("_EmissionColor"), Color(1, 0, 0, 1));
  EXPECT_EQ(m.GetTexture("_DetailTex"), "dirt");
  EXPECT_FALSE(m.HasColor("_Tint"));
  // Reading an unset colour gives white and an unset texture gives an empty name, so HasColor is
  // what tells a missing colour from one set to white.
  EXPECT_EQ(m.GetColor("_Tint"), Color::White());
  EXPECT_EQ(m.GetTexture("_Bump"), "");

  // The material keeps the texture's name and looks it up in the library given here, so it may be
  // set up before the texture exists. The same call finds the handle after Add.
  EXPECT_EQ(m.MainTextureId(textures_), TextureId::None);  // not loaded yet
  Texture t("uniform", 1, 1);
  const TextureId id = textures_.Add(t);
  EXPECT_EQ(m.MainTextureId(textures_), id);
  m.SetMainTexture("");
  EXPECT_EQ(m.MainTextureId(textures_), TextureId::None);
  // The first-person hands take the body's look: main texture and colour copied across.
  Material hands("Hands");
  hands.SetTexture("_MainTex", m.GetTexture("_MainTex"));
  hands.SetColor("_Color", m.GetColor("_Color"));
  EXPECT_EQ(hands.GetColor(), m.GetColor());
}

}  // namespace
}  // namespace engine
