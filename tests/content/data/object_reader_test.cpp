/*
 * Runs literal JSON through the data parser and ReadObject, then checks either the described
 * object tree or the error text. One test reads a tree field by field, down to a child that leaves
 * values out. The other walks a table of inputs that must be refused. Both register Marker first,
 * because the reader checks component type names against the registry it is handed.
 */
#include "content/object_reader.h"

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/data.h"
#include "engine/core/object_template.h"

namespace content {
namespace {

// Has no members, yet a description may give it a "speed" field: the reader keeps component fields
// as plain data and does not match them against the type.
struct Marker : engine::Behaviour<Marker> {};

std::optional<engine::ObjectSpec> Read(const char* json, const engine::ComponentTypes* types, std::string* error) {
  auto data = engine::Data::Parse(json);
  EXPECT_TRUE(data.has_value()) << json;
  // After a failed parse the expectation above has already recorded the text, and the reader gets
  // an empty Data, so the missing value is never dereferenced.
  return ReadObject(data.value_or(engine::Data()), "t.json", types, error);
}

TEST(ObjectReader, ReadsATreeWithComponentsAndFields) {
  engine::ComponentTypes types;
  types.Register<Marker>("Marker");
  std::string error;
  const auto described = Read(R"({"name": "Root", "tag": "Player", "layer": 2, "position": [1, 2, 3],
      "components": [{"type": "Marker", "enabled": false, "fields": {"speed": 4}}],
      "children": [{"name": "Child", "active": false, "scale": [2, 2, 2], "rotation": [0, 90, 0]}]})",
                              &types, &error);
  ASSERT_TRUE(described.has_value()) << error;
  EXPECT_EQ(described->name, "Root");
  EXPECT_EQ(described->tag, "Player");
  EXPECT_EQ(described->layer, 2);
  EXPECT_EQ(described->position, engine::Vec3(1, 2, 3));
  ASSERT_EQ(described->components.size(), 1u);
  EXPECT_FALSE(described->components[0].enabled);
  EXPECT_EQ(described->components[0].fields.Find("speed")->AsNumber(), 4);
  ASSERT_EQ(described->children.size(), 1u);
  EXPECT_FALSE(described->children[0].active);
  // The child gives no tag, so this is the default, not the parent's "Player".
  EXPECT_EQ(described->children[0].tag, "Untagged");
  EXPECT_EQ(described->children[0].scale, engine::Vec3(2, 2, 2));
  EXPECT_EQ(described->children[0].eulerAngles, engine::Vec3(0, 90, 0));
}

TEST(ObjectReader, RejectsUnknownTypesFieldsAndBadValues) {
  engine::ComponentTypes types;
  types.Register<Marker>("Marker");
  const std::pair<const char*, const char*> cases[] = {
      {R"({"name": "A", "components": [{"type": "Markr"}]})",
       "t.json: components[0].type: unknown component type \"Markr\""},
      {R"({"name": "A", "layer": 32})", "t.json: layer: must be 0 to 31"},
      {R"({"name": "A", "layer": 1.5})", "t.json: layer: expected an integer"},
      {R"({"name": "A", "children": [{"name": "B", "colour": 1}]})", "t.json: children[0].colour: unknown field"},
      {R"({"name": "A", "components": [{"type": "Marker", "fields": []}]})",
       "t.json: components[0].fields: expected an object"},
      {R"({"tag": "x"})", "t.json: name: missing"},
  };
  for (const auto& [json, wanted] : cases) {
    std::string error;
    EXPECT_FALSE(Read(json, &types, &error).has_value()) << json;
    // The whole message is compared, so a change of wording in the reader must be made in the
    // table too.
    EXPECT_EQ(error, wanted);
  }
}

}  // namespace
}  // namespace content
