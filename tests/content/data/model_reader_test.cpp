// Meshes and materials described in content: parts placed into one mesh, meshes given vertex by
// vertex, materials with named properties, and errors that name the field.
#include "content/model_reader.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/data.h"
#include "engine/render/builtin_meshes.h"

namespace content {
namespace {

// Parses the text and hands the result to ReadModels under the file name m.json. The two kinds of
// error stay apart: broken JSON is a mistake in the test and is recorded as a failure here, while
// what ReadModels objects to goes to the caller through error. Both give an empty optional.
std::optional<Models> ParseModels(const std::string& json, std::string* error) {
  std::string parseError;
  const auto data = engine::Data::Parse(json, &parseError);
  EXPECT_TRUE(data.has_value()) << parseError;
  return data ? ReadModels(*data, "m.json", error) : std::nullopt;
}

// Measures the vertices themselves instead of relying on the mesh's stored bounds. The limits
// start reversed, at 1e9 and -1e9, so the first vertex replaces both; a mesh without vertices
// keeps them and fails the comparison.
void ExpectBounds(const engine::Mesh& m, engine::Vec3 lo, engine::Vec3 hi) {
  engine::Vec3 low(1e9f), high(-1e9f);
  for (const engine::MeshVertex& v : m.vertices) {
    low = glm::min(low, v.position);
    high = glm::max(high, v.position);
  }
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(low[axis], lo[axis], 1e-4f) << m.name << " axis " << axis;
    EXPECT_NEAR(high[axis], hi[axis], 1e-4f) << m.name << " axis " << axis;
  }
}

// One file carries textures, materials and meshes that refer to one another: team uses t/cloth,
// posts is built from post, and post from the built-in Box and Sphere.
TEST(Models, PartsVerticesAndMaterialsAreReadAsDescribed) {
  std::string error;
  const auto models = ParseModels(R"({
    "textures": [{"name": "t/cloth", "pattern": "speckle", "size": 16, "base": [0.8, 0.8, 0.8]}],
    "materials": [
      {"name": "team", "color": [0.2, 0.4, 0.6, 0.5], "mainTexture": "t/cloth", "tiling": [2, 3], "mode": "transparent",
       "colors": {"_EmissionColor": [1, 0.5, 0]}, "textures": {"_DetailTex": "t/cloth"}},
      {"name": "plain"}],
    "meshes": [
      {"name": "post", "parts": [{"mesh": "Box", "position": [1, 0, 0], "scale": [2, 4, 1]},
                                 {"mesh": "Sphere", "position": [1, 2.5, 0]}]},
      {"name": "posts", "parts": [{"mesh": "post"}, {"mesh": "post", "position": [0, 0, 5], "rotation": [0, 90, 0]}]},
      {"name": "tri", "vertices": [[0, 0, 0, 0, 0, -3, 0, 1], [0, 1, 0, 0, 0, -1, 0, 0], [1, 0, 0, 0, 0, -1, 1, 1]],
       "triangles": [[0, 1, 2]]}]})",
                                  &error);
  ASSERT_TRUE(models.has_value()) << error;
  ASSERT_EQ(models->textures.size(), 1u);

  const engine::Material* team = models->FindMaterial("team");
  ASSERT_NE(team, nullptr);
  EXPECT_EQ(team->GetColor(), engine::Color(0.2f, 0.4f, 0.6f, 0.5f));
  EXPECT_EQ(team->GetTexture("_MainTex"), "t/cloth");
  EXPECT_EQ(team->MainTextureScale(), engine::Vec2(2, 3));
  EXPECT_EQ(team->Mode(), engine::MaterialMode::Transparent);
  // The file gives three numbers here, so the alpha of 1 is filled in; the main colour above has
  // four and keeps its 0.5.
  EXPECT_EQ(team->GetColor("_EmissionColor"), engine::Color(1, 0.5f, 0, 1));
  EXPECT_EQ(team->GetTexture("_DetailTex"), "t/cloth");
  const engine::Material* plain = models->FindMaterial("plain");
  ASSERT_NE(plain, nullptr);
  // Nothing but a name is given for plain, so these are the defaults: white, no texture, opaque.
  EXPECT_EQ(plain->GetColor(), engine::Color::White());
  EXPECT_TRUE(plain->MainTexture().empty());
  EXPECT_EQ(plain->Mode(), engine::MaterialMode::Opaque);

  // The box spans x 0..2, y -2..2; the sphere on top reaches 2.5 + 0.5.
  const engine::Mesh* post = models->FindMesh("post");
  ASSERT_NE(post, nullptr);
  const std::size_t boxVertices = engine::MakeBoxMesh().vertices.size();
  // Parts are joined with none of their vertices merged or dropped, so the count is the plain sum.
  // The built-in makers supply the numbers, which keeps the test true if their detail changes.
  EXPECT_EQ(post->vertices.size(), boxVertices + engine::MakeSphereMesh().vertices.size());
  ExpectBounds(*post, {0, -2, -0.5f}, {2, 3, 0.5f});
  // The stored centre covers both parts: y runs from -2 at the foot of the box to 3 on top of the
  // sphere, and the middle of that is 0.5.
  EXPECT_NEAR(post->boundsCenter.y, 0.5f, 1e-4f);
  // The second post turned a quarter about y: its x from 0..2 runs along z from -2..0, so from
  // 3..5 where it stands.
  const engine::Mesh* posts = models->FindMesh("posts");
  ASSERT_NE(posts, nullptr);
  EXPECT_EQ(posts->vertices.size(), 2 * post->vertices.size());
  // The first post gives x 0..2 and z -0.5..0.5, the turned one x -0.5..0.5 and z 3..5. Together
  // that is x from -0.5 to 2 and z from -0.5 to 5.
  ExpectBounds(*posts, {-0.5f, -2, -0.5f}, {2, 3, 5});

  const engine::Mesh* tri = models->FindMesh("tri");
  ASSERT_NE(tri, nullptr);
  EXPECT_EQ(tri->indices, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(tri->vertices[0].normal, engine::Vec3(0, 0, -1));  // made unit
  // A vertex row holds eight numbers: position, normal, then the two of the uv. The last row ends
  // in 1, 1.
  EXPECT_EQ(tri->vertices[2].uv, engine::Vec2(1, 1));
}

TEST(Models, BadFilesNameTheField) {
  // Some rows turn on a count or an order. Mesh a asks for b, which is declared only after it, so
  // a part can name built-in meshes and earlier ones but not later ones. Three vertices are
  // numbered 0 to 2, which puts 3 out of range. Box is refused as a new name because the built-in
  // mesh has it.
  const std::string cases[][2] = {
      {R"({"meshs": []})", "m.json: meshs: unknown field"},
      {R"({"materials": [{"name": "a"}, {"name": "a"}]})", "m.json: materials[1].name: must be given once"},
      {R"({"materials": [{"name": "a", "mode": "glowing"}]})", "m.json: materials[0].mode: must be \"opaque\""},
      {R"({"materials": [{"name": "a", "tiling": [0, 1]}]})", "m.json: materials[0].tiling: must be above 0"},
      {R"({"materials": [{"name": "a", "colors": {"_Tint": [2, 0, 0]}}]})",
       "m.json: materials[0].colors._Tint: expected 3 or 4 numbers from 0 to 1"},
      {R"({"materials": [{"name": "a", "textures": {"_Detail": 4}}]})",
       "m.json: materials[0].textures._Detail: expected a texture name"},
      {R"({"meshes": [{"name": "Box", "parts": [{"mesh": "Sphere"}]}]})", "m.json: meshes[0].name: must be new"},
      {R"({"meshes": [{"name": "a"}]})", "m.json: meshes[0]: needs either \"parts\" or \"vertices\""},
      {R"({"meshes": [{"name": "a", "parts": []}]})", "m.json: meshes[0].parts: expected 1 to 256 parts"},
      {R"({"meshes": [{"name": "a", "parts": [{"mesh": "b"}]}, {"name": "b", "parts": [{"mesh": "Box"}]}]})",
       "m.json: meshes[0].parts[0].mesh: no mesh \"b\""},
      {R"({"meshes": [{"name": "a", "parts": [{"mesh": "Box", "scale": [1, 0, 1]}]}]})",
       "m.json: meshes[0].parts[0].scale: must not be 0"},
      {R"({"meshes": [{"name": "a", "parts": [{"mesh": "Box", "position": [1e30, 0, 0]}]}]})",
       "m.json: meshes[0].parts[0]: numbers must lie within +-10000"},
      {R"({"meshes": [{"name": "a", "vertices": [[0,0,0,0,0,1,0,0],[0,1,0,0,0,1,0,0],[1,0,0,0,0,1,0,0]],
          "triangles": [[0, 1, 3]]}]})",
       "m.json: meshes[0].triangles[0]: expected vertex numbers from 0 to 2"},
      {R"({"meshes": [{"name": "a", "vertices": [[0,0,0,0,0,1,0,0],[0,1,0,0,0,1,0,0],[1,0,0,0,0,0,0,0]],
          "triangles": [[0, 1, 2]]}]})",
       "m.json: meshes[0].vertices[2]: the normal must not be 0"},
      {R"({"meshes": [{"name": "a", "vertices": [[0,0,0,0,0,1,0,0],[0,1,0,0,0,1,0],[1,0,0,0,0,1,0,0]],
          "triangles": [[0, 1, 2]]}]})",
       "m.json: meshes[0].vertices[1]: expected 8 numbers"},
      {R"({"meshes": [{"name": "a", "vertices": [[0,0,0,0,0,1,0,0],[0,1,0,0,0,1,0,0],[1,0,0,0,0,1,0,0]],
          "triangles": [[0, 1.5, 2]]}]})",
       "m.json: meshes[0].triangles[0]: expected vertex numbers"},
  };
  for (const auto& [json, expected] : cases) {
    std::string error;
    EXPECT_FALSE(ParseModels(json, &error).has_value()) << json;
    EXPECT_EQ(error.rfind(expected, 0), 0u) << json << "\n  gave: " << error;
  }
}

}  // namespace
}  // namespace content
