// The built-in meshes are closed, wound for the renderer's front faces, lit by outward normals
// and of their documented sizes; parts appended into one mesh keep all of that where they are
// placed; the mesh library keeps handles and refuses broken meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <tuple>

#include "engine/math/mathf.h"
#include "engine/render/builtin_meshes.h"
#include "engine/render/mesh_library.h"

namespace engine {
namespace {

using Key = std::tuple<long, long, long>;
Key At(Vec3 p) { return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)}; }

// Checks that every triangle winds counter-clockwise seen from the side its normals face and,
// for a closed mesh, that it is watertight and consistently wound. Returns the surface area.
float ExpectFrontFacing(const Mesh& m, bool closed) {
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
  if (closed) {
    // Watertight and consistently wound: every edge is met once in each direction.
    for (const auto& [edge, count] : edges) {
      const auto reverse = edges.find({edge.second, edge.first});
      if (reverse == edges.end()) {
        ADD_FAILURE() << m.name << ": an open edge";
        break;
      }
      EXPECT_EQ(count, reverse->second) << m.name;
    }
  }
  return area;
}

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
  EXPECT_NEAR(ExpectFrontFacing(m, s.closed), s.area, s.area * 0.02f) << m.name;
  Mesh copy = m;
  copy.ComputeBounds();
  for (const MeshVertex& v : m.vertices)
    EXPECT_LE(glm::length(v.position - copy.boundsCenter), copy.boundsRadius + 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, BuiltinMeshTest, ::testing::Range(0, 5));

glm::mat4 Placement(Vec3 position, Vec3 euler, Vec3 scale) {
  return glm::translate(glm::mat4(1), position) * glm::mat4_cast(math::Euler(euler)) * glm::scale(glm::mat4(1), scale);
}

TEST(AppendMeshTest, PartsArePlacedWithTheirNormalsTurnedAndStayFrontFacingWhenMirrored) {
  const Mesh box = MakeBoxMesh();
  struct Case {
    Vec3 position, euler, scale, lo, hi;
  };
  const Case cases[] = {
      {{2, 0, 0}, {0, 0, 0}, {1, 2, 3}, {1.5f, -1, -1.5f}, {2.5f, 1, 1.5f}},
      // Turned a quarter about y: its depth of 3 now lies along x.
      {{0, 1, 0}, {0, 90, 0}, {1, 2, 3}, {-1.5f, 0, -0.5f}, {1.5f, 2, 0.5f}},
      // Mirrored in x: the same room, the winding reversed to stay front-facing.
      {{-2, 0, 0}, {0, 0, 0}, {-1, 1, 1}, {-2.5f, -0.5f, -0.5f}, {-1.5f, 0.5f, 0.5f}},
  };
  for (const Case& k : cases) {
    Mesh m;
    m.name = "placed box";
    ASSERT_TRUE(AppendMesh(m, box, Placement(k.position, k.euler, k.scale)));
    ASSERT_EQ(m.vertices.size(), box.vertices.size());
    Vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : m.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
      EXPECT_NEAR(glm::length(v.normal), 1, 1e-5f);
      EXPECT_GT(glm::dot(v.normal, v.position - k.position), 0) << "a normal points inwards";
    }
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(lo[axis], k.lo[axis], 1e-4f);
      EXPECT_NEAR(hi[axis], k.hi[axis], 1e-4f);
    }
    EXPECT_NEAR(
        ExpectFrontFacing(m, true),
        2 * (std::fabs(k.scale.x * k.scale.y) + std::fabs(k.scale.y * k.scale.z) + std::fabs(k.scale.x * k.scale.z)),
        1e-3f);
  }

  // Stretched 4 times in y, a sphere's normals follow the inverse of the stretch, not the stretch.
  const Mesh sphere = MakeSphereMesh();
  Mesh tall;
  ASSERT_TRUE(AppendMesh(tall, sphere, Placement({0, 0, 0}, {0, 0, 0}, {1, 4, 1})));
  for (std::size_t i = 0; i < sphere.vertices.size(); ++i) {
    const Vec3 n = sphere.vertices[i].normal;
    const Vec3 expected = glm::normalize(Vec3(n.x, n.y / 4, n.z));
    EXPECT_NEAR(glm::distance(tall.vertices[i].normal, expected), 0, 1e-4f) << "vertex " << i;
  }

  // A second part's indices count from its own first vertex; a flat placement adds nothing.
  Mesh two;
  AppendMesh(two, box, Placement({0, 0, 0}, {0, 0, 0}, {1, 1, 1}));
  AppendMesh(two, box, Placement({5, 0, 0}, {0, 0, 0}, {1, 1, 1}));
  ASSERT_EQ(two.indices.size(), 2 * box.indices.size());
  for (std::size_t i = 0; i < box.indices.size(); ++i)
    EXPECT_EQ(two.indices[box.indices.size() + i], box.indices[i] + box.vertices.size());
  EXPECT_FALSE(AppendMesh(two, box, Placement({0, 0, 0}, {0, 0, 0}, {1, 0, 1})));
  EXPECT_EQ(two.vertices.size(), 2 * box.vertices.size());
}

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
