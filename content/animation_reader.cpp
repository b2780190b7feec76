/*
 * Turns parsed clip data into engine clips and checks that the names used in templates lead to
 * real clips. ReadAnimations does the parsing for both the content loader and AddAnimationsFile,
 * which puts the result into a library. CheckAnimationNames runs once clips and templates are
 * loaded: it gathers the clip names, then walks each template's object tree. The first fault ends
 * the work, and its message goes out through the error pointer.
 */
#include "content/animation_reader.h"

#include <set>
#include <span>

#include "content/content_loader.h"
#include "content/data_reader.h"
#include "content/game_content.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/clip_data.h"
#include "engine/core/data.h"

namespace content {
namespace {

// Returns false in every case, so a bool function can report and leave in one statement. A null
// error pointer drops the message.
bool Refuse(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
  return false;
}

// The components whose fields name clip states of the Animation on their object, and which.
constexpr std::string_view kWeaponClipFields[] = {"fpsAnimations"};
constexpr std::string_view kBodyClipFields[] = {"normalSet", "pistolSet", "knifeSet", "standingSet",
                                                "crouchSet", "reload",    "jumpPose", "killedFalls"};
// Ties a component type to the fields that CheckObject searches for clip names. The span only
// points at the arrays above, so they must outlive it.
struct ClipUser {
  std::string_view type;
  std::span<const std::string_view> fields;
};
// A further component type that plays clips by name needs an entry here, or CheckObject passes
// over its fields.
constexpr ClipUser kClipUsers[] = {{"FPSWeapon", kWeaponClipFields}, {"SoldierAnimation", kBodyClipFields}};

// Every string inside `value` (a name, or a record or list of names), with its path.
void Names(const engine::Data& value, const std::string& path, std::vector<std::pair<std::string, std::string>>& out) {
  if (value.IsString()) {
    // An empty string counts as a field left blank and is not checked. Numbers and other kinds of
    // value match no branch and are skipped too.
    if (!value.AsString().empty()) out.emplace_back(path, value.AsString());
  } else if (value.IsList()) {
    for (std::size_t i = 0; i < value.AsList().size(); ++i) Names(value.AsList()[i], DataReader::Index(path, i), out);
  } else if (value.IsTable()) {
    for (const auto& [key, member] : value.AsTable()) Names(member, DataReader::Join(path, key), out);
  }
}

bool CheckObject(const engine::ObjectSpec& object, const std::set<std::string, std::less<>>& clips,
                 const std::string& where, std::string* error) {
  // The clips listed by the Animation components of this one object. They are gathered in a first
  // pass so that the order of the components does not matter in the second.
  std::set<std::string, std::less<>> states;
  bool animated = false;
  for (const engine::ComponentSpec& c : object.components) {
    if (c.type != "Animation") continue;
    animated = true;
    const engine::Data* list = c.fields.Find("clips");
    if (list == nullptr || !list->IsList()) continue;
    for (std::size_t i = 0; i < list->AsList().size(); ++i) {
      const engine::Data& name = list->AsList()[i];
      // An entry that is not a string is refused as well, and the message then shows an empty
      // name.
      if (!name.IsString() || clips.count(name.AsString()) == 0)
        return Refuse(error, where + ": Animation." + DataReader::Index("clips", i) + ": no clip \"" +
                                 (name.IsString() ? name.AsString() : std::string()) + "\"");
      states.insert(name.AsString());
    }
  }
  for (const engine::ComponentSpec& c : object.components)
    for (const ClipUser& user : kClipUsers) {
      if (c.type != user.type) continue;
      std::vector<std::pair<std::string, std::string>> named;
      for (std::string_view field : user.fields)
        if (const engine::Data* value = c.fields.Find(std::string(field))) Names(*value, std::string(field), named);
      // A clip that exists in the content is still refused here unless this object's own Animation
      // lists it. Without an Animation, any name found is a fault.
      for (const auto& [path, name] : named)
        if (!animated || states.count(name) == 0) {
          std::string message = where;
          message += ": " + c.type + "." + path;
          message += ": \"" + name + "\" is not a clip of the object's Animation";
          return Refuse(error, std::move(message));
        }
    }
  // Each child starts with its own empty set of states, so a parent's Animation does not serve its
  // children. The path grows by one "/name" at each level.
  for (const engine::ObjectSpec& child : object.children)
    if (!CheckObject(child, clips, where + "/" + child.name, error)) return false;
  return true;
}

}  // namespace

std::optional<std::vector<engine::AnimationClip>> ReadAnimations(const engine::Data& data, std::string_view what,
                                                                 std::string* error) {
  DataReader r{std::string(what)};
  if (!r.ExpectTable(data, {}, {"clips"})) {
    Refuse(error, r.Error());
    return std::nullopt;
  }
  const engine::Data::List& list = r.List(data, {}, "clips", true);
  if (!r.Ok()) {
    Refuse(error, r.Error());
    return std::nullopt;
  }
  std::vector<engine::AnimationClip> clips;
  std::set<std::string, std::less<>> names;
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string reason;
    auto clip = engine::AnimationClipFromData(list[i], &reason);
    std::string at(what);
    at += ": " + DataReader::Index("clips", i);
    if (!clip) {
      at += ": ";
      Refuse(error, at + reason);
      return std::nullopt;
    }
    // The name is read for the set and the message before the clip is moved into the result below.
    if (!names.insert(clip->Name()).second) {
      Refuse(error, at + ".name: another clip is already called \"" + clip->Name() + "\"");
      return std::nullopt;
    }
    clips.push_back(std::move(*clip));
  }
  return clips;
}

bool AddAnimationsFile(engine::AnimationClipLibrary& library, const std::string& path, std::string* error) {
  std::string text, reason;
  if (!ReadTextFile(path, text, error)) return false;
  const std::optional<engine::Data> data = engine::Data::Parse(text, &reason);
  if (!data) return Refuse(error, path + ": " + reason);
  auto clips = ReadAnimations(*data, path, error);
  if (!clips) return false;
  // Clips enter the library only after the whole file has been read, so a malformed file adds none
  // of them.
  for (engine::AnimationClip& clip : *clips) library.Add(std::move(clip));
  return true;
}

bool CheckAnimationNames(const GameContent& content, const std::vector<std::string>& templateFiles,
                         std::string* error) {
  std::set<std::string, std::less<>> clips;
  for (const auto& clip : content.animations) clips.insert(clip->Name());
  // The two lists run in parallel, with file i describing template i, and the walk stops at the
  // end of the shorter one.
  for (std::size_t i = 0; i < content.templates.size() && i < templateFiles.size(); ++i)
    if (!CheckObject(content.templates[i].root, clips, templateFiles[i] + ": " + content.templates[i].name, error))
      return false;
  return true;
}

}  // namespace content
