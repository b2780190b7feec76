/*
 * Builds a single GameContent from the manifest and the files it names, and hands it out as a
 * shared pointer to const. Each file goes through ParseFile and then a reader for its format, and
 * the result is moved into the content. The cross-checks look names up in lists filled earlier, so
 * the order of steps in LoadContent matters: maps come before their previews, and textures before
 * the materials that use them. The first failure ends the load with a null pointer, and the
 * half-built content is dropped.
 */
#include "content/content_loader.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "content/animation_reader.h"
#include "content/creation_rules_reader.h"
#include "content/data_reader.h"
#include "content/hud_sprites.h"
#include "content/map_reader.h"
#include "content/model_reader.h"
#include "content/object_reader.h"
#include "content/skin_reader.h"
#include "content/sound_reader.h"
#include "content/surface_looks.h"
#include "engine/core/data.h"
#include "engine/render/image_file.h"
#include "engine/render/mesh_library.h"
#include "engine/render/mesh_renderer.h"
#include "game/hud/room_ui.h"
#include "game/match/connect_menu.h"

namespace content {
namespace {

// Returns false in every case, so that a check can report and leave in one statement. With a null
// error pointer the message is lost but the failure still counts.
bool Fail(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
  return false;
}

// A file that cannot be read is reported with its full path, one that does not parse with its name
// relative to the directory. Either way the result is empty.
std::optional<engine::Data> ParseFile(const std::string& directory, const std::string& name, std::string* error) {
  std::string text;
  const std::string path = directory + "/" + name;
  if (!ReadTextFile(path, text, error)) return std::nullopt;
  std::string parseError;
  auto data = engine::Data::Parse(text, &parseError);
  if (!data) Fail(error, name + ": " + parseError);
  return data;
}

bool ReadObjectScene(const engine::Data& d, const std::string& what, const engine::ComponentTypes* types,
                     ObjectScene& scene, std::string* error) {
  DataReader r{what};
  if (!r.ExpectTable(d, {}, {"name", "backdrop", "objects"})) return Fail(error, r.Error());
  scene.name = r.String(d, {}, "name", true);
  // The emptiness test runs only while the reader has no fault, since a name that could not be
  // read is a fault of its own.
  if (r.Ok() && scene.name.empty()) r.Fail("name", "must not be empty");
  scene.backdrop = r.String(d, {}, "backdrop", false);
  const engine::Data::List& objects = r.List(d, {}, "objects", true);
  if (!r.Ok()) return Fail(error, r.Error());
  // Objects go into the scene one by one, so a failure leaves it partly filled. The caller must
  // then discard it, as LoadContent does with the whole content.
  for (std::size_t i = 0; i < objects.size(); ++i) {
    std::string objectError;
    auto described = ReadObject(objects[i], what + ": " + DataReader::Index("objects", i), types, &objectError);
    if (!described) return Fail(error, objectError);
    scene.objects.push_back(std::move(*described));
  }
  return true;
}

// Size shared by the generated map previews and the "preview/default" panel.
constexpr int kPreviewWidth = 300;
constexpr int kPreviewHeight = 150;

// The connect menu's map list must offer maps of this build, with previews that exist.
bool CheckMenuMaps(const GameContent& content, const std::string& menuFile, std::string* error) {
  for (std::size_t o = 0; o < content.menu.objects.size(); ++o)
    for (const engine::ComponentSpec& c : content.menu.objects[o].components) {
      if (c.type != game::ConnectMenu::kTypeName) continue;
      const engine::Data* maps = c.fields.Find("availableMaps");
      // A menu without this list, or with a value of another kind, passes this check.
      if (maps == nullptr || !maps->IsList()) continue;
      for (std::size_t i = 0; i < maps->AsList().size(); ++i) {
        const engine::Data& entry = maps->AsList()[i];
        const std::string where = menuFile + ": availableMaps[" + std::to_string(i) + "]";
        const engine::Data* name = entry.Find("mapName");
        const engine::Data* preview = entry.Find("mapPreview");
        // The map name is required: an absent name, one that is not a string and one that matches
        // no loaded map all end here.
        if (name == nullptr || !name->IsString() || content.FindMap(name->AsString()) == nullptr)
          return Fail(error, where + ".mapName: not a map of this build");
        // The preview is optional. Only a string that is not empty has to match a sprite.
        if (preview != nullptr && preview->IsString() && !preview->AsString().empty() &&
            content.FindSprite(preview->AsString()) == nullptr)
          return Fail(error, where + ".mapPreview: no sprite \"" + preview->AsString() + "\"");
      }
    }
  return true;
}

// Pictures shipped as image files: {"name": "...", "file": "images/x.png", "wrap": "repeat",
// "filter": "nearest"}, the wrap "clamp" and the filter "linear" unless given.
bool ReadImages(const std::string& directory, const engine::Data::List& images, std::vector<Sprite>& out,
                std::string* error) {
  // `out` may already hold pictures when this is called, and the name test below compares against
  // those as well as the images added by this loop.
  for (std::size_t i = 0; i < images.size(); ++i) {
    DataReader r{"game.json"};
    const std::string path = DataReader::Index("images", i);
    const engine::Data& d = images[i];
    if (!r.ExpectTable(d, path, {"name", "file", "wrap", "filter"})) return Fail(error, r.Error());
    std::string name = r.String(d, path, "name", true);
    const std::string file = r.String(d, path, "file", true);
    const std::string wrap = r.String(d, path, "wrap", false, "clamp");
    const std::string filter = r.String(d, path, "filter", false, "linear");
    // Each test first asks whether the reader is still without a fault, so that values from a
    // failed read are not judged.
    if (r.Ok() &&
        (name.empty() || std::any_of(out.begin(), out.end(), [&](const Sprite& s) { return s.name == name; })))
      r.Fail(DataReader::Join(path, "name"), "must not be empty nor name another picture");
    if (r.Ok() && wrap != "clamp" && wrap != "repeat")
      r.Fail(DataReader::Join(path, "wrap"), "must be \"clamp\" or \"repeat\"");
    if (r.Ok() && filter != "linear" && filter != "nearest")
      r.Fail(DataReader::Join(path, "filter"), "must be \"linear\" or \"nearest\"");
    if (!r.Ok()) return Fail(error, r.Error());
    std::string reason;
    // The name is moved away here, so the checks that need it have to come before this call.
    auto picture = engine::ReadImageFile(std::move(name), directory + "/" + file, reason);
    if (!picture) return Fail(error, "game.json: " + path + ".file: " + reason);
    picture->wrap = wrap == "repeat" ? engine::TextureWrap::Repeat : engine::TextureWrap::Clamp;
    picture->filter = filter == "nearest" ? engine::TextureFilter::Nearest : engine::TextureFilter::Linear;
    out.push_back(std::move(*picture));
  }
  return true;
}

// Looks through the three places a texture can come from: the models file, the surface looks and
// the sprites. All three must be filled before an answer of false means anything.
bool HasTexture(const GameContent& content, std::string_view name) {
  const auto named = [name](const std::vector<Sprite>& list) {
    for (const Sprite& s : list)
      if (s.name == name) return true;
    return false;
  };
  return named(content.models.textures) || named(content.surfaces.textures) || named(content.sprites);
}

// Materials name textures the content has.
bool CheckMaterialTextures(const GameContent& content, const std::string& modelsFile, std::string* error) {
  for (std::size_t i = 0; i < content.models.materials.size(); ++i) {
    const engine::Material& m = content.models.materials[i];
    const std::string where = modelsFile + ": " + DataReader::Index("materials", i);
    // An empty texture name means that the material has none, and it passes. The same holds for
    // the named texture properties below.
    if (!m.MainTexture().empty() && !HasTexture(content, m.MainTexture()))
      return Fail(error, where + ".mainTexture: no texture \"" + m.MainTexture() + "\"");
    for (const auto& [property, texture] : m.Textures())
      if (!texture.empty() && !HasTexture(content, texture))
        return Fail(error, where + ".textures." + property + ": no texture \"" + texture + "\"");
  }
  return true;
}

// Renderers in templates and scenes name meshes and materials the content has, so a misspelt
// name is an error here rather than something never drawn.
bool CheckRenderers(const GameContent& content, const engine::ObjectSpec& object, const std::string& where,
                    std::string* error) {
  for (const engine::ComponentSpec& c : object.components) {
    if (c.type != engine::MeshRenderer::kTypeName) continue;
    const std::string at = where + ": MeshRenderer";
    // An absent mesh field, or one that is not a string, is passed over. A string must be a
    // built-in mesh or one from the models file.
    if (const engine::Data* mesh = c.fields.Find("mesh"); mesh != nullptr && mesh->IsString()) {
      const std::string& name = mesh->AsString();
      if (!engine::IsBuiltinMesh(name) && content.models.FindMesh(name) == nullptr)
        return Fail(error, at + ".mesh: no mesh \"" + name + "\"");
    }
    if (const engine::Data* material = c.fields.Find("material"); material != nullptr && material->IsString()) {
      const std::string& name = material->AsString();
      bool surface = false;
      // Surface looks bring materials of their own, named from their tags, so a renderer may use
      // those without an entry in the models file.
      for (const SurfaceLook& look : content.surfaces.looks) surface = surface || SurfaceMaterialName(look.tag) == name;
      if (!surface && content.models.FindMaterial(name) == nullptr)
        return Fail(error, at + ".material: no material \"" + name + "\"");
    }
  }
  // Children are checked to any depth, and the path in the message grows by "/name" at each level.
  for (const engine::ObjectSpec& child : object.children)
    if (!CheckRenderers(content, child, where + "/" + child.name, error)) return false;
  return true;
}

// The HUD's sprite fields name sprites of this build, and their rectangles lie inside them.
bool CheckHudSprites(const GameContent& content, std::string* error) {
  static constexpr const char* kFields[] = {"whiteTexture",     "hitDetectorTexture", "navigationCircle",
                                            "navigationButton", "gunFireIcon",        "gunReloadIcon",
                                            "gunAimIcon",       "jumpIcon",           "switchWeaponIcon"};
  // Looks only at components on the root object of each template, not at those of its children.
  for (const engine::ObjectTemplate& t : content.templates)
    for (const engine::ComponentSpec& c : t.root.components) {
      if (c.type != game::RoomUI::kTypeName) continue;
      for (const char* field : kFields) {
        const engine::Data* name = c.fields.Find(field);
        // An absent field is accepted. One that is present must be a string that names a sprite.
        if (name == nullptr) continue;
        const std::string where = t.name + ": RoomUI." + field;
        const Sprite* sprite = name->IsString() ? content.FindSprite(name->AsString()) : nullptr;
        if (sprite == nullptr) return Fail(error, where + ": not a sprite of this build");
        // The rectangle's field is the sprite's field with "Rect" added, so "jumpIcon" goes with
        // "jumpIconRect". A value that is not a list of four entries is passed over.
        const engine::Data* rect = c.fields.Find(std::string(field) + "Rect");
        if (rect == nullptr || !rect->IsList() || rect->AsList().size() != 4) continue;
        float r[4];
        // An entry that is not a number becomes -1, which the range test below refuses in any of
        // the four positions.
        for (int i = 0; i < 4; ++i)
          r[i] = rect->AsList()[i].IsNumber() ? static_cast<float>(rect->AsList()[i].AsNumber()) : -1;
        // The order is x, y, width, height, and touching the far edge is allowed. In a sprite 64
        // wide, x 32 with width 32 ends at 64 and passes, while x 40 with width 32 ends at 72 and
        // fails.
        if (r[0] < 0 || r[1] < 0 || r[2] <= 0 || r[3] <= 0 || r[0] + r[2] > sprite->width ||
            r[1] + r[3] > sprite->height)
          return Fail(error, where + "Rect: must lie inside the " + std::to_string(sprite->width) + " x " +
                                 std::to_string(sprite->height) + " sprite");
      }
    }
  return true;
}

}  // namespace

// A linear search in which the first match wins, giving null when there is none. The pointer leads
// into the vector, so it holds only as long as the content lives and its sprite list is not
// changed.
const Sprite* GameContent::FindSprite(std::string_view name) const {
  for (const Sprite& s : sprites)
    if (s.name == name) return &s;
  return nullptr;
}

// Works as FindSprite does, with the same limit on how long the pointer stays good.
const MapData* GameContent::FindMap(std::string_view name) const {
  for (const MapData& m : maps)
    if (m.name == name) return &m;
  return nullptr;
}

// Measures the file by seeking to its end, so the limit is applied before memory is set aside. A
// file of exactly `maxBytes` is accepted, and an empty one gives an empty text. Binary mode keeps
// the measured size equal to the number of bytes read.
bool ReadTextFile(const std::string& path, std::string& text, std::string* error, std::size_t maxBytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, path + ": cannot be opened");
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // A failed tellg gives -1, which has to be caught before the cast below turns it into a huge
  // unsigned number.
  if (size < 0) return Fail(error, path + ": cannot be read");
  if (static_cast<std::size_t>(size) > maxBytes)
    return Fail(error, path + ": larger than " + std::to_string(maxBytes) + " bytes");
  in.seekg(0, std::ios::beg);
  text.assign(static_cast<std::size_t>(size), '\0');
  if (!in.read(text.data(), size)) return Fail(error, path + ": cannot be read");
  return true;
}

std::shared_ptr<const GameContent> LoadContent(const std::string& directory, const engine::ComponentTypes* types,
                                               std::string* error) {
  // Gives the failure a null pointer of the return type, so a message and the return fit in one
  // statement. Helpers that take `error` have set their own message, and after those a plain
  // nullptr is returned.
  auto fail = [error](std::string message) {
    Fail(error, std::move(message));
    return std::shared_ptr<const GameContent>();
  };
  auto content = std::make_shared<GameContent>();
  content->directory = directory;
  const std::string manifestName = "game.json";
  auto manifest = ParseFile(directory, manifestName, error);
  if (!manifest) return nullptr;

  DataReader r{manifestName};
  if (!r.ExpectTable(*manifest, {},
                     {"menu", "maps", "templates", "qualityLevels", "skin", "surfaces", "models", "sounds",
                      "animations", "images", "networked"}))
    return fail(r.Error());
  // The fields read with false may be left out. A missing file name then comes back empty, and the
  // step that would use it is skipped or replaced further down.
  const std::string surfacesFile = r.String(*manifest, {}, "surfaces", false);
  const std::string modelsFile = r.String(*manifest, {}, "models", false);
  const std::string soundsFile = r.String(*manifest, {}, "sounds", false);
  const std::string animationsFile = r.String(*manifest, {}, "animations", false);
  const std::string networkedFile = r.String(*manifest, {}, "networked", false);
  const engine::Data::List& images = r.List(*manifest, {}, "images", false);
  const std::string skinFile = r.String(*manifest, {}, "skin", true);
  const std::string menuFile = r.String(*manifest, {}, "menu", true);
  const std::vector<std::string> mapFiles = r.Strings(*manifest, {}, "maps", true);
  const std::vector<std::string> templateFiles = r.Strings(*manifest, {}, "templates", true);
  content->qualityLevels = r.Strings(*manifest, {}, "qualityLevels", true);
  if (r.Ok() && mapFiles.empty()) r.Fail("maps", "at least one map is needed");
  if (r.Ok() && content->qualityLevels.empty()) r.Fail("qualityLevels", "at least one level is needed");
  // One test covers all the reads above, because the reader keeps its fault until it is asked. No
  // other file is opened before the manifest has passed.
  if (!r.Ok()) return fail(r.Error());

  auto menu = ParseFile(directory, menuFile, error);
  if (!menu || !ReadObjectScene(*menu, menuFile, types, content->menu, error)) return nullptr;

  // Starts with the menu's name, so a map cannot share it: with a menu called "Menu", a map of
  // that name is refused just like a second map with the name of the first.
  std::set<std::string> sceneNames{content->menu.name};
  for (const std::string& file : mapFiles) {
    auto data = ParseFile(directory, file, error);
    if (!data) return nullptr;
    auto map = ReadMap(*data, file, error, types);
    if (!map) return nullptr;
    if (!sceneNames.insert(map->name).second)
      return fail(file + ": name: another scene is already called \"" + map->name + "\"");
    content->maps.push_back(std::move(*map));
  }

  std::set<std::string> templateNames;
  for (const std::string& file : templateFiles) {
    auto data = ParseFile(directory, file, error);
    if (!data) return nullptr;
    auto described = ReadObject(*data, file, types, error);
    if (!described) return nullptr;
    if (!templateNames.insert(described->name).second)
      return fail(file + ": name: another template is already called \"" + described->name + "\"");
    // Braces evaluate from left to right, so the name is taken before the object that holds it is
    // moved into the template.
    content->templates.push_back(engine::ObjectTemplate{described->name, std::move(*described)});
  }
  auto skinData = ParseFile(directory, skinFile, error);
  if (!skinData) return nullptr;
  auto skin = ReadSkin(*skinData, skinFile, error);
  if (!skin) return nullptr;
  content->skin = std::move(skin->skin);
  // This assignment replaces the whole list, so it must come before the sprites that are appended
  // below.
  content->sprites = std::move(skin->sprites);
  // Previews are drawn from the map data, so the maps must be loaded by now. A map with an empty
  // preview name gets no sprite of its own.
  for (const MapData& map : content->maps)
    if (!map.preview.empty())
      content->sprites.push_back(MakeMapPreview(map.preview, map, kPreviewWidth, kPreviewHeight));
  content->sprites.push_back(
      MakePanel("preview/default", kPreviewWidth, kPreviewHeight, {0.05f, 0.07f, 0.09f, 1}, {0.3f, 0.35f, 0.4f, 1}, 6));
  // Runs after the skin and the previews are in the list, so a shipped image that reuses one of
  // their names is refused.
  if (!ReadImages(directory, images, content->sprites, error)) return nullptr;
  if (!surfacesFile.empty()) {
    auto surfaces = ParseFile(directory, surfacesFile, error);
    if (!surfaces) return nullptr;
    auto looks = ReadSurfaceLooks(*surfaces, surfacesFile, error);
    if (!looks) return nullptr;
    content->surfaces = std::move(*looks);
  } else {
    // Without a surfaces file there is still one look, which also makes its material name valid
    // for CheckRenderers.
    content->surfaces.looks.push_back({std::string(kConcreteSurface), {0.6f, 0.6f, 0.62f, 1}, {}, 1});
  }
  // These come last, so if a name is already in the list FindSprite returns the earlier sprite.
  for (Sprite& hud : MakeHudSprites()) content->sprites.push_back(std::move(hud));
  if (!modelsFile.empty()) {
    auto models = ParseFile(directory, modelsFile, error);
    if (!models) return nullptr;
    auto read = ReadModels(*models, modelsFile, error);
    if (!read) return nullptr;
    content->models = std::move(*read);
    // Possible only now that the models, surfaces and sprites are all in place, as HasTexture
    // searches all three.
    if (!CheckMaterialTextures(*content, modelsFile, error)) return nullptr;
  }
  if (!soundsFile.empty()) {
    auto sounds = ParseFile(directory, soundsFile, error);
    if (!sounds) return nullptr;
    auto read = ReadSounds(*sounds, soundsFile, error);
    if (!read) return nullptr;
    content->sounds = std::move(*read);
  }
  if (!animationsFile.empty()) {
    auto animations = ParseFile(directory, animationsFile, error);
    if (!animations) return nullptr;
    auto read = ReadAnimations(*animations, animationsFile, error);
    if (!read) return nullptr;
    for (engine::AnimationClip& clip : *read)
      content->animations.push_back(std::make_shared<const engine::AnimationClip>(std::move(clip)));
  }
  // Runs even when the manifest names no animations file. The set of clips is then empty, and a
  // template whose Animation lists a clip is refused.
  if (!CheckAnimationNames(*content, templateFiles, error)) return nullptr;
  if (!networkedFile.empty()) {
    auto networked = ParseFile(directory, networkedFile, error);
    if (!networked) return nullptr;
    auto rules = ReadCreationRules(*networked, networkedFile, error);
    if (!rules) return nullptr;
    // A rule for a template that was not loaded is an error, so the templates must be read before
    // the rules.
    for (const std::string& name : rules->TemplateNames())
      if (!templateNames.contains(name)) {
        std::string message = networkedFile;
        message += ": templates: no template is called \"";
        message += name;
        message += '"';
        return fail(std::move(message));
      }
    content->creationRules = std::move(*rules);
  }
  // Both checks use FindSprite, and the first also uses FindMap, so they wait until those lists
  // are complete.
  if (!CheckMenuMaps(*content, menuFile, error) || !CheckHudSprites(*content, error)) return nullptr;
  for (const engine::ObjectSpec& object : content->menu.objects)
    if (!CheckRenderers(*content, object, menuFile + ": " + object.name, error)) return nullptr;
  // Index i fits both lists because each template file either added exactly one template or ended
  // the load.
  for (std::size_t i = 0; i < content->templates.size(); ++i)
    if (!CheckRenderers(*content, content->templates[i].root, templateFiles[i] + ": " + content->templates[i].name,
                        error))
      return nullptr;
  // Faults in a map's objects are reported under the map's name, whereas those of the menu and
  // templates begin with the file's name.
  for (const MapData& map : content->maps)
    for (const engine::ObjectSpec& object : map.objects)
      if (!CheckRenderers(*content, object, map.name + ": " + object.name, error)) return nullptr;
  // An empty backdrop means none. Any other value must be the name of a loaded map, not of its
  // file.
  if (!content->menu.backdrop.empty() && content->FindMap(content->menu.backdrop) == nullptr)
    return fail(menuFile + ": backdrop: no map is called \"" + content->menu.backdrop + "\"");
  return content;
}

}  // namespace content
