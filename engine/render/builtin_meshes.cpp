#include "engine/render/builtin_meshes.h"

#include <glm/geometric.hpp>

#include "engine/math/mathf.h"

namespace engine {
namespace {

std::uint32_t AddVertex(Mesh& m, Vec3 position, Vec3 normal, Vec2 uv) {
  m.vertices.push_back({position, normal, uv});
  return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

// Adds the triangle wound counter-clockwise seen from the side its vertex normals face (in the
// left-handed space that is where cross(b - a, c - a) points away from the normals). Triangles
// with no area (at a sphere's poles) are left out.
void AddTriangle(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const MeshVertex& va = m.vertices[a];
  const MeshVertex& vb = m.vertices[b];
  const MeshVertex& vc = m.vertices[c];
  const Vec3 cross = glm::cross(vb.position - va.position, vc.position - va.position);
  if (glm::dot(cross, cross) < 1e-14f) return;
  const Vec3 facing = va.normal + vb.normal + vc.normal;
  if (glm::dot(cross, facing) > 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// A flat square face of the unit cube: centre, outward normal and the face's up axis as seen
// from outside.
void AddFace(Mesh& m, Vec3 normal, Vec3 up) {
  const Vec3 right = glm::cross(normal, up);  // left-handed: right of a viewer looking at -normal
  const Vec3 c = normal * 0.5f;
  const std::uint32_t bl = AddVertex(m, c - right * 0.5f - up * 0.5f, normal, {0, 1});
  const std::uint32_t br = AddVertex(m, c + right * 0.5f - up * 0.5f, normal, {1, 1});
  const std::uint32_t tr = AddVertex(m, c + right * 0.5f + up * 0.5f, normal, {1, 0});
  const std::uint32_t tl = AddVertex(m, c - right * 0.5f + up * 0.5f, normal, {0, 0});
  m.indices.insert(m.indices.end(), {bl, br, tr, bl, tr, tl});
}

// Joins ring `r` to ring `r + 1` of a grid with `columns` + 1 vertices a ring, from `first`.
void JoinRings(Mesh& m, std::uint32_t first, int rings, int columns) {
  const auto at = [&](int r, int c) { return first + static_cast<std::uint32_t>(r * (columns + 1) + c); };
  for (int r = 0; r < rings; ++r)
    for (int c = 0; c < columns; ++c) {
      AddTriangle(m, at(r, c), at(r + 1, c), at(r + 1, c + 1));
      AddTriangle(m, at(r, c), at(r + 1, c + 1), at(r, c + 1));
    }
}

Vec3 Around(float turn) {
  const float a = turn * 2 * math::kPi;
  return {std::cos(a), 0, std::sin(a)};
}

// Rings of a round shape from its top pole to its bottom pole: polar angle and the height the
// ring's centre is lifted by (a capsule's hemispheres sit apart).
struct Ring {
  float polar;
  float lift;
};

Mesh RoundShape(std::string name, const std::vector<Ring>& rings, int segments, float radius) {
  Mesh m;
  m.name = std::move(name);
  const int count = static_cast<int>(rings.size());
  for (int r = 0; r < count; ++r) {
    const float s = std::sin(rings[static_cast<std::size_t>(r)].polar);
    const float y = std::cos(rings[static_cast<std::size_t>(r)].polar);
    for (int c = 0; c <= segments; ++c) {
      const Vec3 around = Around(static_cast<float>(c) / segments);
      const Vec3 normal{around.x * s, y, around.z * s};
      AddVertex(m, normal * radius + Vec3(0, rings[static_cast<std::size_t>(r)].lift, 0), normal,
                {static_cast<float>(c) / segments, static_cast<float>(r) / (count - 1)});
    }
  }
  JoinRings(m, 0, count - 1, segments);
  m.ComputeBounds();
  return m;
}

}  // namespace

Mesh MakeBoxMesh() {
  Mesh m;
  m.name = "Box";
  AddFace(m, {0, 0, -1}, {0, 1, 0});
  AddFace(m, {0, 0, 1}, {0, 1, 0});
  AddFace(m, {-1, 0, 0}, {0, 1, 0});
  AddFace(m, {1, 0, 0}, {0, 1, 0});
  AddFace(m, {0, 1, 0}, {0, 0, 1});
  AddFace(m, {0, -1, 0}, {0, 0, -1});
  m.ComputeBounds();
  return m;
}

Mesh MakeSphereMesh(int segments, int rings) {
  segments = math::Clamp(segments, 3, 256);
  rings = math::Clamp(rings, 2, 256);
  std::vector<Ring> list;
  for (int r = 0; r <= rings; ++r) list.push_back({math::kPi * static_cast<float>(r) / rings, 0});
  return RoundShape("Sphere", list, segments, 0.5f);
}

Mesh MakeCapsuleMesh(int segments, int capRings) {
  segments = math::Clamp(segments, 3, 256);
  capRings = math::Clamp(capRings, 1, 128);
  std::vector<Ring> list;
  // Each hemisphere ends on the equator; the band between the two equators is the side.
  for (int r = 0; r <= capRings; ++r) list.push_back({0.5f * math::kPi * static_cast<float>(r) / capRings, 0.5f});
  for (int r = 0; r <= capRings; ++r)
    list.push_back({0.5f * math::kPi * (1 + static_cast<float>(r) / capRings), -0.5f});
  return RoundShape("Capsule", list, segments, 0.5f);
}

Mesh MakeCylinderMesh(int segments) {
  segments = math::Clamp(segments, 3, 256);
  Mesh m;
  m.name = "Cylinder";
  const std::uint32_t side = static_cast<std::uint32_t>(m.vertices.size());
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c <= segments; ++c) {
      const Vec3 around = Around(static_cast<float>(c) / segments);
      AddVertex(m, around * 0.5f + Vec3(0, r == 0 ? 1.0f : -1.0f, 0), around,
                {static_cast<float>(c) / segments, static_cast<float>(r)});
    }
  JoinRings(m, side, 1, segments);
  for (const float y : {1.0f, -1.0f}) {
    const Vec3 normal{0, y, 0};
    const std::uint32_t centre = AddVertex(m, {0, y, 0}, normal, {0.5f, 0.5f});
    const std::uint32_t rim = static_cast<std::uint32_t>(m.vertices.size());
    for (int c = 0; c < segments; ++c) {
      const Vec3 around = Around(static_cast<float>(c) / segments);
      AddVertex(m, around * 0.5f + normal, normal, {0.5f + around.x * 0.5f, 0.5f - around.z * 0.5f});
    }
    for (int c = 0; c < segments; ++c)
      AddTriangle(m, centre, rim + static_cast<std::uint32_t>(c), rim + static_cast<std::uint32_t>((c + 1) % segments));
  }
  m.ComputeBounds();
  return m;
}

Mesh MakeQuadMesh() {
  Mesh m;
  m.name = "Quad";
  AddFace(m, {0, 0, -1}, {0, 1, 0});
  for (MeshVertex& v : m.vertices) v.position.z = 0;  // in the xy plane through the origin
  m.ComputeBounds();
  return m;
}

}  // namespace engine
