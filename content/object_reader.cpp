/*
 * Reads an object and its whole tree of children into an ObjectSpec. ReadObject starts ReadOne at
 * the root with an empty path, and ReadOne calls itself for each child with a longer path, so an
 * error can tell where in the tree it lies. One DataReader serves all levels: a failure deep down
 * ends the loops above it and turns the whole result into nothing.
 */
#include "content/object_reader.h"

#include "content/data_reader.h"
#include "engine/core/data.h"

namespace content {
namespace {

// The error text in ReadOne spells out this limit, so change both together.
constexpr int kMaxLayer = 31;

// After a failure the spec is only partly filled. It is still returned, and ReadObject drops it.
engine::ObjectSpec ReadOne(DataReader& r, const engine::Data& d, const std::string& path,
                           const engine::ComponentTypes* types) {
  engine::ObjectSpec described;
  if (!r.ExpectTable(d, path,
                     {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"}))
    return described;
  described.name = r.String(d, path, "name", true);
  described.tag = r.String(d, path, "tag", false, "Untagged");
  described.layer = r.Int(d, path, "layer", false, 0);
  if (r.Ok() && (described.layer < 0 || described.layer > kMaxLayer))
    r.Fail(DataReader::Join(path, "layer"), "must be 0 to 31");
  described.active = r.Bool(d, path, "active", true);
  described.position = r.Vec3(d, path, "position", false);
  described.eulerAngles = r.Vec3(d, path, "rotation", false);
  described.scale = r.Vec3(d, path, "scale", false, {1, 1, 1});

  const std::string componentsPath = DataReader::Join(path, "components");
  const engine::Data::List& components = r.List(d, path, "components", false);
  for (std::size_t i = 0; i < components.size() && r.Ok(); ++i) {
    const std::string cpath = DataReader::Index(componentsPath, i);
    const engine::Data& c = components[i];
    if (!r.ExpectTable(c, cpath, {"type", "enabled", "fields"})) break;
    engine::ComponentSpec component;
    component.type = r.String(c, cpath, "type", true);
    component.enabled = r.Bool(c, cpath, "enabled", true);
    // Without "fields" the component keeps the empty default. The table's contents are taken over
    // unread: which fields a type knows is not checked here.
    if (const engine::Data* fields = c.Find("fields")) {
      if (!fields->IsTable()) r.Fail(DataReader::Join(cpath, "fields"), "expected an object");
      else component.fields = *fields;
    }
    // With a null `types`, unknown component types pass unchecked.
    if (r.Ok() && types != nullptr && types->Find(component.type) == nullptr)
      r.Fail(DataReader::Join(cpath, "type"), "unknown component type \"" + component.type + "\"");
    described.components.push_back(std::move(component));
  }

  const std::string childrenPath = DataReader::Join(path, "children");
  const engine::Data::List& children = r.List(d, path, "children", false);
  for (std::size_t i = 0; i < children.size() && r.Ok(); ++i)
    described.children.push_back(ReadOne(r, children[i], DataReader::Index(childrenPath, i), types));
  return described;
}

}  // namespace

std::optional<engine::ObjectSpec> ReadObject(const engine::Data& data, std::string_view what,
                                             const engine::ComponentTypes* types, std::string* error) {
  DataReader r{std::string(what)};
  engine::ObjectSpec described = ReadOne(r, data, {}, types);
  if (!r.Ok()) {
    if (error != nullptr) *error = r.Error();
    return std::nullopt;
  }
  return described;
}

}  // namespace content
