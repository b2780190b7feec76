/*
 * Loads whole content folders through LoadContent and checks both the finished content and the
 * wording of its refusals. One test reads the shipped assets with registered component types; the
 * fixture tests write a small folder of JSON files under the temp directory and load it again
 * after each change. A refused load gives a null pointer and one error text, so a file has to be
 * put right before a later problem can surface, and the order of the writes matters. The last test
 * calls ReadTextFile alone, for its size limit.
 */
#include "content/content_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/component_types.h"
#include "engine/core/object_template.h"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/host/host_platform.h"

namespace content {
namespace {

namespace fs = std::filesystem;

TEST(ShippedContent, LoadsWithTwoDifferentMapsAndSixQualityLevels) {
  std::string error;
  engine::ComponentTypes types;
  RegisterComponentTypes(types);
  const auto content = LoadContent(platform::BuiltInAssetRoot(), &types, &error);
  ASSERT_NE(content, nullptr) << error;
  EXPECT_EQ(content->menu.name, "Menu");
  ASSERT_NE(content->skin, nullptr);
  EXPECT_EQ(content->skin->name, "Skarnhold");
  for (const char* sprite :
       {"skarnhold/close", "skarnhold/close-hover", "preview/default", "preview/Harbour", "preview/Foundry"})
    EXPECT_NE(content->FindSprite(sprite), nullptr) << sprite;
  EXPECT_EQ(content->qualityLevels.size(), 6u);
  ASSERT_GE(content->maps.size(), 2u);
  for (const MapData& map : content->maps) {
    SCOPED_TRACE(map.name);
    EXPECT_GE(map.buySpots.size(), 2u);
    EXPECT_GE(map.ladders.size(), 1u);
    int teamA = 0, teamB = 0;
    for (const MapPoint& p : map.spawnPoints) {
      // rfind with start 0 can only match at the front, so this is a starts-with test whose result
      // adds 1 or 0: TeamASpawn1 raises teamA and leaves teamB alone.
      teamA += p.name.rfind("TeamASpawn", 0) == 0;
      teamB += p.name.rfind("TeamBSpawn", 0) == 0;
    }
    EXPECT_GE(teamA, 2);
    EXPECT_GE(teamB, 2);
    bool metal = false, wood = false;
    for (const MapBox& b : map.boxes) {
      metal = metal || b.tag == "Metal";
      wood = wood || b.tag == "Wood";
    }
    EXPECT_TRUE(metal && wood);
  }
  // Different layouts, not copies under another name.
  auto layout = [](const MapData& m) {
    // Only positions and sizes are collected, in the order of the boxes, so a map copied under a
    // new name would give an equal list and fail the comparison below. Names and tags play no
    // part.
    std::vector<std::pair<engine::Vec3, engine::Vec3>> boxes;
    for (const MapBox& b : m.boxes) boxes.emplace_back(b.position, b.size);
    return boxes;
  };
  EXPECT_NE(content->maps[0].name, content->maps[1].name);
  EXPECT_NE(layout(content->maps[0]), layout(content->maps[1]));
  EXPECT_NE(content->models.FindMesh("weapon/rifle"), nullptr);
  for (const char* material : {"soldier/teamA", "soldier/teamB", "weapon/metal", "effect/muzzleFlash"})
    EXPECT_NE(content->models.FindMaterial(material), nullptr) << material;
  // Peers create one soldier each over the network, and never a round controller.
  EXPECT_EQ(content->creationRules.Refusal("Soldier", false, 0), "");
  // The empty text above means allowed. Raising only the last argument from 0 to 1 turns the same
  // request into a refusal, which is how the limit of one soldier shows.
  EXPECT_NE(content->creationRules.Refusal("Soldier", false, 1), "");
  EXPECT_NE(content->creationRules.Refusal("RoomController", true, 0), "");
  EXPECT_NE(content->creationRules.Refusal("BuySpot", false, 0), "");
}

// Gives each test its own content folder with a valid menu, skin and map but no game.json. The
// tests write that file themselves and then spoil one thing at a time.
class BadContent : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name in the path keeps tests of this fixture apart when they run side by side,
    // since each one deletes and rewrites its folder.
    dir_ = fs::temp_directory_path() /
           ("skarnhold_content_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that never reached TearDown may have left; a stale game.json would break
    // the first check below, which counts on the file being absent.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "maps");
    Write("menu.json", R"({"name": "Menu", "objects": []})");
    Write("skin.json", R"({"name": "S"})");
    Write("maps/a.json", Map("A"));
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The stream is a temporary, so it is flushed and closed at the end of the statement, before the
  // loader opens the file. An existing file is replaced.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  static std::string Map(const std::string& name) {
    return R"({"name": ")" + name + R"(", "boxes": [], "ladders": [], "welcomeCamera": {"position": [0, 1, 0]},
               "buySpots": [], "spawnPoints": []})";
  }
  // For folders that must be refused: records a failure if content comes back, and returns the
  // error text for the caller to compare. ASSERT macros would not compile here, as they return
  // without a value.
  std::string Load() {
    std::string error;
    EXPECT_EQ(LoadContent(dir_.string(), nullptr, &error), nullptr);
    return error;
  }
  fs::path dir_;
};

// Runs as one chain of loads over the same folder. Each step leaves the files of the steps before
// it in place, so moving or dropping a write changes which error comes up next.
TEST_F(BadContent, ErrorsNameTheFileAndTheProblem) {
  EXPECT_NE(Load().find("game.json: cannot be opened"), std::string::npos);

  Write(
      "game.json",
      R"({"menu": "menu.json", "maps": ["maps/a.json", "maps/b.json"], "templates": [], "qualityLevels": ["Low"], "skin": "skin.json"})");
  EXPECT_NE(Load().find("maps/b.json: cannot be opened"), std::string::npos);

  // The file is b.json but the map inside is called A, as in a.json. Maps clash by the name in the
  // JSON, and the later file is blamed.
  Write("maps/b.json", Map("A"));
  EXPECT_EQ(Load(), "maps/b.json: name: another scene is already called \"A\"");

  Write("maps/b.json", R"({"name": "B", "boxes": [}")");
  EXPECT_EQ(Load().rfind("maps/b.json: line 1", 0), 0u);

  Write("game.json",
        R"({"menu": "menu.json", "maps": [], "templates": [], "qualityLevels": ["Low"], "skin": "skin.json"})");
  EXPECT_EQ(Load(), "game.json: maps: at least one map is needed");

  Write("game.json",
        R"({"menu": "menu.json", "maps": ["maps/a.json"], "templates": [], "qualityLevels": [], "skin": "skin.json"})");
  EXPECT_EQ(Load(), "game.json: qualityLevels: at least one level is needed");

  Write(
      "game.json",
      R"({"menu": "menu.json", "maps": ["maps/a.json"], "templates": [], "qualityLevels": ["Low"], "skin": "skin.json"})");
  Write("menu.json", R"({"name": "Menu", "objects": [{"name": "M", "components": [{"type": "ConnectMenu",
      "fields": {"availableMaps": [{"mapName": "A"}, {"mapName": "Atlantis"}]}}]}]})");
  EXPECT_EQ(Load(), "menu.json: availableMaps[1].mapName: not a map of this build");
  Write("menu.json", R"({"name": "Menu", "objects": [{"name": "M", "components": [{"type": "ConnectMenu",
      "fields": {"availableMaps": [{"mapName": "A", "mapPreview": "preview/A"}]}}]}]})");
  EXPECT_EQ(Load(), "menu.json: availableMaps[0].mapPreview: no sprite \"preview/A\"");

  // menu.json still asks for the absent preview/A, yet the expected error is the skin's: the skin
  // is checked before the menu's previews.
  Write("skin.json", R"({"name": "S", "styles": {"lable": {"fontSize": 3}}})");
  EXPECT_EQ(Load(), "skin.json: styles.lable: no such style in a skin");
  Write(
      "skin.json",
      R"({"name": "S", "sprites": [{"name": "x", "kind": "close", "size": [20, 10], "face": [1, 0, 0], "cross": [1, 1, 1]}]})");
  EXPECT_EQ(Load(), "skin.json: sprites[0].size: a close icon is square");
  Write("skin.json",
        R"({"name": "S", "sprites": [{"name": "x", "kind": "panel", "size": [4096, 10], "fill": [1, 0, 0]}]})");
  EXPECT_EQ(Load(), "skin.json: sprites[0].size: expected [width, height] from 1 to 1024");

  // Both files go back to their valid form, or their errors would hide those of the template
  // below.
  Write("skin.json", R"({"name": "S"})");
  Write("menu.json", R"({"name": "Menu", "objects": []})");
  Write(
      "game.json",
      R"({"menu": "menu.json", "maps": ["maps/a.json"], "templates": ["rc.json"], "qualityLevels": ["Low"], "skin": "skin.json"})");
  Write("rc.json", R"({"name": "RC", "components": [{"type": "RoomUI", "fields": {"jumpIcon": "hud/jumb"}}]})");
  EXPECT_EQ(Load(), "RC: RoomUI.jumpIcon: not a sprite of this build");
  // With the sprite name right, the check gets as far as the rectangle, which starts at 0 and
  // reaches 65, one pixel past the 64 of the icon.
  Write("rc.json", R"({"name": "RC", "components": [{"type": "RoomUI", "fields": {"jumpIcon": "hud/jump",
      "jumpIconRect": [0, 0, 65, 64]}}]})");
  EXPECT_EQ(Load(), "RC: RoomUI.jumpIconRect: must lie inside the 64 x 64 sprite");
}

TEST_F(BadContent, RenderersAndMaterialsNameWhatTheContentHas) {
  Write("game.json",
        R"({"menu": "menu.json", "maps": ["maps/a.json"], "templates": ["prop.json"], "qualityLevels": ["Low"],
          "skin": "skin.json", "models": "models.json"})");
  // Rewrites the template with the given pair of names. The renderer sits on the child Body, which
  // is why the errors read Prop/Body and not just Prop.
  const auto prop = [this](const std::string& mesh, const std::string& material) {
    Write("prop.json", R"({"name": "Prop", "children": [{"name": "Body", "components": [{"type": "MeshRenderer",
        "fields": {"mesh": ")" +
                           mesh + R"(", "material": ")" + material + R"("}}]}]})");
  };
  Write("models.json", R"({"materials": [{"name": "m/team", "mainTexture": "missing"}]})");
  prop("Box", "m/team");
  EXPECT_EQ(Load(), "models.json: materials[0].mainTexture: no texture \"missing\"");
  Write("models.json", R"({"materials": [{"name": "m/team", "textures": {"_Detail": "gone"}}]})");
  EXPECT_EQ(Load(), "models.json: materials[0].textures._Detail: no texture \"gone\"");

  // Textures may come from the file itself, the surfaces or the sprites.
  Write("models.json", R"({"materials": [{"name": "m/team", "mainTexture": "preview/default"}],
      "meshes": [{"name": "m/crate", "parts": [{"mesh": "Box"}]}]})");
  prop("m/crat", "m/team");
  EXPECT_EQ(Load(), "prop.json: Prop/Body: MeshRenderer.mesh: no mesh \"m/crat\"");
  prop("m/crate", "m/teem");
  EXPECT_EQ(Load(), "prop.json: Prop/Body: MeshRenderer.material: no material \"m/teem\"");
  // The first material comes from models.json; the second is not declared there and still
  // resolves. Both loads must succeed, which also shows that the sprite preview/default serves as
  // a texture.
  for (const char* material : {"m/team", "surface/Concrete"}) {
    prop("m/crate", material);
    std::string error;
    EXPECT_NE(LoadContent(dir_.string(), nullptr, &error), nullptr) << error;
  }
}

TEST_F(BadContent, ImagesShipAsFilesAndBrokenOnesNameTheFile) {
  const auto manifest = [this](const std::string& images) {
    Write("game.json", R"({"menu": "menu.json", "maps": ["maps/a.json"], "templates": [], "qualityLevels": ["Low"],
        "skin": "skin.json", "images": )" +
                           images + "}");
  };
  // 2 x 1: red, then half-transparent blue.
  const unsigned char pixels[] = {255, 0, 0, 255, 0, 0, 255, 128};
  // The last argument is the length of a row in bytes, 2 pixels of 4 channels. A return of 0 means
  // the file was not written.
  ASSERT_NE(stbi_write_png((dir_ / "emblem.png").string().c_str(), 2, 1, 4, pixels, 2 * 4), 0);
  manifest(R"([{"name": "skin/emblem", "file": "emblem.png", "wrap": "repeat", "filter": "nearest"}])");
  std::string error;
  const auto content = LoadContent(dir_.string(), nullptr, &error);
  ASSERT_NE(content, nullptr) << error;
  const Sprite* emblem = content->FindSprite("skin/emblem");
  ASSERT_NE(emblem, nullptr);
  EXPECT_EQ(emblem->width, 2);
  EXPECT_EQ(emblem->Pixel(0, 0), engine::Color(1, 0, 0, 1));
  EXPECT_NEAR(emblem->Pixel(1, 0).a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(emblem->wrap, engine::TextureWrap::Repeat);
  EXPECT_EQ(emblem->filter, engine::TextureFilter::Nearest);

  std::ofstream(dir_ / "text.png") << "no picture";
  // Pairs of an image list and the start of its error. emblem.png is readable, so the entries that
  // use it fail on their name, wrap or filter instead of on the file.
  const std::string cases[][2] = {
      {R"([{"name": "a", "file": "gone.png"}])", "game.json: images[0].file: Texture \"a\": cannot open"},
      {R"([{"name": "a", "file": "text.png"}])", "game.json: images[0].file: Texture \"a\": not a readable image"},
      {R"([{"name": "preview/default", "file": "emblem.png"}])", "game.json: images[0].name: must not be empty nor"},
      {R"([{"name": "a", "file": "emblem.png"}, {"name": "a", "file": "emblem.png"}])", "game.json: images[1].name"},
      {R"([{"name": "a", "file": "emblem.png", "wrap": "mirror"}])", "game.json: images[0].wrap: must be"},
      {R"([{"name": "a", "file": "emblem.png", "filter": "cubic"}])", "game.json: images[0].filter: must be"},
      {R"([{"name": "a"}])", "game.json: images[0].file: missing"},
  };
  for (const auto& [images, expected] : cases) {
    manifest(images);
    // The Load in the message runs only if the comparison fails, because the macro evaluates what
    // is streamed into it just then.
    EXPECT_EQ(Load().rfind(expected, 0), 0u) << images << "\n  gave: " << Load();
  }
}

TEST_F(BadContent, AnimationsAndWhatPlaysThemNameClipsTheContentHas) {
  Write("game.json",
        R"({"menu": "menu.json", "maps": ["maps/a.json"], "templates": ["gun.json"], "qualityLevels": ["Low"],
          "skin": "skin.json", "animations": "clips.json"})");
  const std::string clip =
      R"({"name": "gun/fire", "length": 0.2, "tracks": [{"bone": "Gun", "rotations": [[0, 5, 0, 0]]}]})";
  // The first argument is pasted in as JSON and has to be a list with its brackets; the second is
  // put between quotes. Both components sit on Barrel, since the weapon's clip is looked up in the
  // Animation of the same object.
  const auto gun = [this](const std::string& animationClips, const std::string& fire) {
    Write("gun.json", R"({"name": "Gun", "children": [{"name": "Barrel", "components": [
        {"type": "Animation", "fields": {"clips": )" +
                          animationClips + R"(}}, {"type": "FPSWeapon", "fields": {"fpsAnimations": {"fire": ")" +
                          fire + R"("}}}]}]})");
  };
  struct Case {
    const char* clips;
    const char* animationClips;
    const char* fire;
    const char* error;  // empty: loads
  };
  const std::string twice = R"({"clips": [)" + clip + ", " + clip + "]}";
  const std::string once = R"({"clips": [)" + clip + "]}";
  // The first three rows fail inside clips.json, with a gun that names no clips. The next two have
  // a good clip file and fail on the gun: gun/fier does not exist, and fire is not the full name
  // gun/fire that the Animation lists. The last row has both names right.
  const Case cases[] = {
      {R"({"clip": []})", "[]", "", "clips.json: clip: unknown field"},
      {R"({"clips": [{"name": "x", "length": -1, "tracks": []}]})", "[]", "",
       "clips.json: clips[0]: clip \"x\": \"length\" must be a number of seconds from 0 to 3600"},
      {twice.c_str(), "[]", "", "clips.json: clips[1].name: another clip is already called \"gun/fire\""},
      {once.c_str(), R"(["gun/fier"])", "", "gun.json: Gun/Barrel: Animation.clips[0]: no clip \"gun/fier\""},
      {once.c_str(), R"(["gun/fire"])", "fire",
       "gun.json: Gun/Barrel: FPSWeapon.fpsAnimations.fire: \"fire\" is not a clip of the object's Animation"},
      {once.c_str(), R"(["gun/fire"])", "gun/fire", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clips);
    Write("clips.json", c.clips);
    gun(c.animationClips, c.fire);
    std::string error;
    const auto loaded = LoadContent(dir_.string(), nullptr, &error);
    if (*c.error == 0) {
      ASSERT_NE(loaded, nullptr) << error;
      ASSERT_EQ(loaded->animations.size(), 1u);
      EXPECT_EQ(loaded->animations[0]->Name(), "gun/fire");
    } else {
      EXPECT_EQ(loaded, nullptr);
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
  }
}

TEST_F(BadContent, NetworkedTemplatesAreTemplatesOfTheContentWithAKnownCreator) {
  Write("game.json",
        R"({"menu": "menu.json", "maps": ["maps/a.json"], "templates": ["unit.json"], "qualityLevels": ["Low"],
          "skin": "skin.json", "networked": "net.json"})");
  Write("unit.json", R"({"name": "Unit"})");
  struct Case {
    const char* rules;
    const char* error;  // empty: loads
  };
  // Unit is the one template of this folder, so the misspelled Unti refers to nothing. A perOwner
  // of -1 is below the allowed 0, and a second rule for Unit is refused even though its creator
  // differs from the first.
  const Case cases[] = {
      {R"({"template": []})", "net.json: template: unknown field"},
      {R"({"templates": [{"template": "Unit", "createdBy": "anyone"}]})",
       "net.json: templates[0].createdBy: expected \"player\", \"master\" or \"scene\""},
      {R"({"templates": [{"template": "Unit", "createdBy": "player", "perOwner": -1}]})",
       "net.json: templates[0].perOwner: expected 0 or more"},
      {R"({"templates": [{"template": "Unit", "createdBy": "player"}, {"template": "Unit", "createdBy": "scene"}]})",
       "net.json: templates[1].template: \"Unit\" has a rule already"},
      {R"({"templates": [{"template": "Unti", "createdBy": "player"}]})",
       "net.json: templates: no template is called \"Unti\""},
      {R"({"templates": [{"template": "Unit", "createdBy": "master", "perOwner": 2}]})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    Write("net.json", c.rules);
    std::string error;
    const auto loaded = LoadContent(dir_.string(), nullptr, &error);
    if (*c.error == 0) {
      ASSERT_NE(loaded, nullptr) << error;
      const net::CreationRule* unit = loaded->creationRules.Find("Unit");
      ASSERT_NE(unit, nullptr);
      EXPECT_EQ(unit->createdBy, net::Creator::MasterClient);
      EXPECT_EQ(unit->perOwner, 2);
    } else {
      EXPECT_EQ(loaded, nullptr);
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
  }
}

// The same 2048 bytes are tried against a limit of 1024 and one of 4096, and must come back whole
// under the second. Blanks will do, because ReadTextFile is called directly and nothing parses the
// text.
TEST_F(BadContent, RefusesOversizedFiles) {
  std::string text;
  std::string error;
  Write("big.json", std::string(2048, ' '));
  EXPECT_FALSE(ReadTextFile((dir_ / "big.json").string(), text, &error, 1024));
  EXPECT_NE(error.find("larger than 1024 bytes"), std::string::npos);
  EXPECT_TRUE(ReadTextFile((dir_ / "big.json").string(), text, &error, 4096));
  EXPECT_EQ(text.size(), 2048u);
}

}  // namespace
}  // namespace content
