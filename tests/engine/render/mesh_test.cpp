// The built-in meshes are closed, wound for the renderer's front faces, lit by outward normals
// and of their documented sizes; the mesh library keeps handles and refuses broken meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <map>
#include <tuple>

#include "engine/math/mathf.h"
#include "engine/render/builtin_meshes.h"
#include "engine/render/mesh_library.h"

namespace engine {
namespace {

using Key = std::tuple<long, long, long>;
Key At(Vec3 p) { return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)}; }

struct Shape {
  Mesh mesh;
  Vec3 lo, hi;
  float area;
  bool closed;
};

class BuiltinMeshTest : public ::testing::TestWithParam<int> {
 protected:
  static Shape Make(int which) {
    const float pi = math::kPi;
    switch (which) {
      case 0: return {MakeBoxMesh(), Vec3(-0.5f), Vec3(0.5f), 6, true};
      case 1: return {MakeSphereMesh(), Vec3(-0.5f), Vec3(0.5f), pi, true};
      case 2: return {MakeCapsuleMesh(), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 2 * pi, true};
      case 3: return {MakeCylinderMesh(), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 2.5f * pi, true};
      default: return {MakeQuadMesh(), {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, 1, false};
    }
  }
};

TEST_P(BuiltinMeshTest, ClosedOutwardFacingAndOfTheDocumentedSize) {
  const Shape s = Make(GetParam());
  const Mesh& m = s.mesh;
  ASSERT_FALSE(m.indices.empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  Vec3 lo(1e9f), hi(-1e9f);
  for (const MeshVertex& v : m.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
    EXPECT_NEAR(glm::length(v.normal), 1, 1e-4f);
    EXPECT_GE(glm::dot(v.normal, v.position), -1e-5f) << m.name << ": a normal points inwards";
    EXPECT_TRUE(v.uv.x >= 0 && v.uv.x <= 1 && v.uv.y >= 0 && v.uv.y <= 1);
  }
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(lo[axis], s.lo[axis], 1e-3f) << m.name;
    EXPECT_NEAR(hi[axis], s.hi[axis], 1e-3f) << m.name;
  }
  float area = 0;
  std::map<std::pair<Key, Key>, int> edges;  // directed edges by position
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    const MeshVertex& a = m.vertices[m.indices[i]];
    const MeshVertex& b = m.vertices[m.indices[i + 1]];
    const MeshVertex& c = m.vertices[m.indices[i + 2]];
    const Vec3 cross = glm::cross(b.position - a.position, c.position - a.position);
    area += glm::length(cross) * 0.5f;
    // Counter-clockwise seen from the front in a left-handed space: the cross product points
    // away from the side the normals face.
    EXPECT_LT(glm::dot(cross, a.normal + b.normal + c.normal), 0) << m.name << " triangle " << i / 3;
    ++edges[{At(a.position), At(b.position)}];
    ++edges[{At(b.position), At(c.position)}];
    ++edges[{At(c.position), At(a.position)}];
  }
  EXPECT_NEAR(area, s.area, s.area * 0.02f) << m.name;
  if (s.closed) {
    // Watertight and consistently wound: every edge is met once in each direction.
    for (const auto& [edge, count] : edges) {
      const auto reverse = edges.find({edge.second, edge.first});
      ASSERT_NE(reverse, edges.end()) << m.name << ": an open edge";
      EXPECT_EQ(count, reverse->second) << m.name;
    }
  }
  Mesh copy = m;
  copy.ComputeBounds();
  for (const MeshVertex& v : m.vertices)
    EXPECT_LE(glm::length(v.position - copy.boundsCenter), copy.boundsRadius + 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, BuiltinMeshTest, ::testing::Range(0, 5));

TEST(MeshLibraryTest, BuiltInsByNameReplacementKeepsTheHandleAndBrokenMeshesAreRefused) {
  MeshLibrary library;
  for (const std::string_view name : {kBoxMesh, kSphereMesh, kCapsuleMesh, kCylinderMesh, kQuadMesh}) {
    const MeshId id = library.Find(name);
    ASSERT_NE(id, MeshId::None) << name;
    EXPECT_EQ(library.Get(id)->name, name);
  }
  EXPECT_EQ(library.Find("Teapot"), MeshId::None);
  EXPECT_EQ(library.Get(MeshId::None), nullptr);
  EXPECT_EQ(library.Get(static_cast<MeshId>(999)), nullptr);

  Mesh tri;
  tri.name = "Tri";
  tri.vertices = {{{0, 0, 0}, {0, 0, -1}, {0, 0}}, {{0, 1, 0}, {0, 0, -1}, {0, 0}}, {{1, 0, 0}, {0, 0, -1}, {0, 0}}};
  tri.indices = {0, 1, 2};
  const MeshId id = library.Add(tri);
  ASSERT_NE(id, MeshId::None);
  EXPECT_EQ(library.Get(id)->version, 1u);
  EXPECT_NEAR(library.Get(id)->boundsRadius, std::sqrt(0.5f), 1e-5f);
  tri.vertices[1].position.y = 2;
  EXPECT_EQ(library.Add(tri), id);
  EXPECT_EQ(library.Get(id)->version, 2u);
  EXPECT_EQ(library.Get(id)->vertices[1].position.y, 2);

  Mesh broken = tri;
  broken.name = "Broken";
  broken.indices = {0, 1, 3};  // past the vertices
  EXPECT_EQ(library.Add(broken), MeshId::None);
  broken.indices = {0, 1};  // not whole triangles
  EXPECT_EQ(library.Add(broken), MeshId::None);
  EXPECT_EQ(library.Find("Broken"), MeshId::None);
}

}  // namespace
}  // namespace engine
