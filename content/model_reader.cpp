/*
 * Turns a parsed table of textures, materials and meshes into a Models value, or into nothing and
 * an error text. ReadModels drives the work in that order and hands one DataReader to the helpers,
 * which report failures through it; callers test r.Ok() before they build on a result. Each
 * finished mesh joins a library of known shapes, so meshes later in the list can use it as a part.
 * A half-read result never leaves: the models are returned only if the reader is still Ok at the
 * end.
 */
#include "content/model_reader.h"

#include <cmath>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <set>

#include "content/data_reader.h"
#include "content/surface_looks.h"
#include "engine/core/data.h"
#include "engine/math/mathf.h"
#include "engine/render/mesh_library.h"

namespace content {
namespace {

// Far beyond any model, near enough that every product of these stays a finite float.
constexpr float kMaxCoordinate = 10000;

// The test is a negated <= because a NaN fails every comparison and so counts as out of range. The
// limit itself is allowed: 10000 passes, 10000.5 does not.
bool InRange(const float* values, int count) {
  for (int i = 0; i < count; ++i)
    if (!(std::fabs(values[i]) <= kMaxCoordinate)) return false;
  return true;
}

// The match is exact, so "Opaque" finds nothing and ReadMaterial reports it.
std::optional<engine::MaterialMode> ModeByName(std::string_view name) {
  if (name == "opaque") return engine::MaterialMode::Opaque;
  if (name == "transparent") return engine::MaterialMode::Transparent;
  if (name == "additive") return engine::MaterialMode::Additive;
  return std::nullopt;
}

// Writes into `out` as it goes, so after a failure the material is only partly filled. ReadModels
// must check the reader before it keeps one.
void ReadMaterial(DataReader& r, const engine::Data& m, const std::string& path, engine::Material& out) {
  if (!r.ExpectTable(m, path, {"name", "color", "mainTexture", "tiling", "mode", "colors", "textures"})) return;
  out.SetName(r.String(m, path, "name", true));
  out.SetColor(r.Color(m, path, "color", false));
  out.SetMainTexture(r.String(m, path, "mainTexture", false));
  if (const engine::Data* tiling = m.Find("tiling")) {
    float t[2] = {1, 1};
    const std::string where = DataReader::Join(path, "tiling");
    // A wrong shape is already reported by Numbers; only two real numbers get the range test.
    // [100, 0.5] passes, [0, 2] fails.
    if (r.Numbers(*tiling, where, 2, t) && !(t[0] > 0 && t[0] <= 100 && t[1] > 0 && t[1] <= 100))
      r.Fail(where, "must be above 0 and at most 100");
    out.SetMainTextureScale({t[0], t[1]});
  }
  const std::string modeName = r.String(m, path, "mode", false, "opaque");
  if (const auto mode = ModeByName(modeName)) {
    out.SetMode(*mode);
  } else if (r.Ok()) {
    // Reported only while the reader is Ok, so a mode that could not be read as text keeps its own
    // error.
    r.Fail(DataReader::Join(path, "mode"), "must be \"opaque\", \"transparent\" or \"additive\"");
  }
  // The keys inside these two tables are property names chosen by the content, so there is no
  // fixed list to hold them against and each entry is checked by hand.
  for (const char* key : {"colors", "textures"}) {
    const engine::Data* named = m.Find(key);
    if (named == nullptr || !r.Ok()) continue;
    const std::string where = DataReader::Join(path, key);
    if (!named->IsTable()) {
      r.Fail(where, "expected a table of property names");
      continue;
    }
    // `key` is a plain character pointer; the string_view in the comparison below makes it compare
    // the text and not the address.
    for (const auto& [property, value] : named->AsTable()) {
      if (property.empty()) {
        r.Fail(where, "a property name is empty");
      } else if (key == std::string_view("colors")) {
        out.SetColor(property, r.Color(*named, where, property, true));
      } else if (value.IsString()) {
        out.SetTexture(property, value.AsString());
      } else {
        r.Fail(DataReader::Join(where, property), "expected a texture name");
      }
    }
  }
}

// Joins the placed parts into one mesh. `known` holds the built-in shapes and the meshes finished
// before this one, so a mesh can't contain itself, directly or through another.
void ReadParts(DataReader& r, const engine::Data::List& parts, const std::string& path,
               const engine::MeshLibrary& known, engine::Mesh& out) {
  if (parts.empty() || parts.size() > kMaxMeshParts)
    return r.Fail(path, "expected 1 to " + std::to_string(kMaxMeshParts) + " parts");
  for (std::size_t i = 0; i < parts.size() && r.Ok(); ++i) {
    const std::string where = DataReader::Index(path, i);
    const engine::Data& p = parts[i];
    if (!r.ExpectTable(p, where, {"mesh", "position", "rotation", "scale"})) return;
    const std::string mesh = r.String(p, where, "mesh", true);
    const engine::Vec3 position = r.Vec3(p, where, "position", false);
    const engine::Vec3 rotation = r.Vec3(p, where, "rotation", false);
    const engine::Vec3 scale = r.Vec3(p, where, "scale", false, {1, 1, 1});
    if (!r.Ok()) return;
    const engine::Mesh* shape = known.Get(known.Find(mesh));
    if (shape == nullptr) return r.Fail(DataReader::Join(where, "mesh"), "no mesh \"" + mesh + "\" (yet)");
    // Reads x, y and z through the address of x, which relies on Vec3 keeping its three floats in
    // a row.
    if (!InRange(&position.x, 3) || !InRange(&rotation.x, 3) || !InRange(&scale.x, 3))
      return r.Fail(where, "numbers must lie within +-10000");
    // Checked before appending, so `out` never grows past the limit. With 65530 vertices in place,
    // a shape of 24 would make 65554 and is refused.
    if (out.vertices.size() + shape->vertices.size() > kMaxMeshVertices)
      return r.Fail(where, "more than " + std::to_string(kMaxMeshVertices) + " vertices");
    // The rightmost matrix acts first: scale, then turn, then move. Unturned, a vertex at x = 1
    // with scale 2 and position 5 lands at 1 * 2 + 5 = 7; in the reverse order it would land at
    // 12.
    const glm::mat4 placement = glm::translate(glm::mat4(1), position) * glm::mat4_cast(engine::math::Euler(rotation)) *
                                glm::scale(glm::mat4(1), scale);
    if (!engine::AppendMesh(out, *shape, placement))
      return r.Fail(DataReader::Join(where, "scale"), "must not be 0 along any axis");
  }
}

// The vertices are read first because the triangles are checked against their count.
void ReadVertices(DataReader& r, const engine::Data& m, const std::string& path, engine::Mesh& out) {
  const engine::Data::List& vertices = r.List(m, path, "vertices", true);
  const engine::Data::List& triangles = r.List(m, path, "triangles", true);
  if (!r.Ok()) return;
  if (vertices.size() < 3 || vertices.size() > kMaxMeshVertices)
    return r.Fail(DataReader::Join(path, "vertices"), "expected 3 to " + std::to_string(kMaxMeshVertices));
  if (triangles.empty()) return r.Fail(DataReader::Join(path, "triangles"), "expected at least one");
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const std::string where = DataReader::Index(DataReader::Join(path, "vertices"), i);
    float v[8];
    if (!r.Numbers(vertices[i], where, 8, v)) return;
    if (!InRange(v, 8)) return r.Fail(where, "numbers must lie within +-10000");
    const engine::Vec3 normal(v[3], v[4], v[5]);
    // Normalizing divides by the length, so a normal of almost no length would give useless
    // numbers. Others need not be of unit length: [0, 0, 2] is stored as [0, 0, 1].
    if (glm::length(normal) < 1e-6f) return r.Fail(where, "the normal must not be 0");
    out.vertices.push_back({{v[0], v[1], v[2]}, glm::normalize(normal), {v[6], v[7]}});
  }
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    const std::string where = DataReader::Index(DataReader::Join(path, "triangles"), i);
    float t[3];
    if (!r.Numbers(triangles[i], where, 3, t)) return;
    for (const float index : t) {
      // The numbers arrive as floats, so they must be shown to be whole and in range before the
      // cast. With 4 vertices, 3 passes while 4, -1 and 1.5 fail. Vertex counts up to
      // kMaxMeshVertices are exact as floats.
      if (index != std::floor(index) || index < 0 || index >= static_cast<float>(vertices.size()))
        return r.Fail(where, "expected vertex numbers from 0 to " + std::to_string(vertices.size() - 1));
      // The indices form one flat list, three in a row for each triangle.
      out.indices.push_back(static_cast<std::uint32_t>(index));
    }
  }
}

}  // namespace

// The result points into `meshes`, so it is good only until that vector changes. Null means no
// mesh has the name.
const engine::Mesh* Models::FindMesh(std::string_view name) const {
  for (const engine::Mesh& m : meshes)
    if (m.name == name) return &m;
  return nullptr;
}

const engine::Material* Models::FindMaterial(std::string_view name) const {
  for (const engine::Material& m : materials)
    if (m.Name() == name) return &m;
  return nullptr;
}

std::optional<Models> ReadModels(const engine::Data& d, std::string_view what, std::string* error) {
  DataReader r{std::string(what)};
  Models out;
  if (r.ExpectTable(d, {}, {"textures", "materials", "meshes"})) {
    std::set<std::string> textureNames;
    ReadPaintedTextures(r, d, textureNames, out.textures);
    const engine::Data::List& materials = r.List(d, {}, "materials", false);
    for (std::size_t i = 0; i < materials.size() && r.Ok(); ++i) {
      const std::string path = DataReader::Index("materials", i);
      engine::Material m;
      ReadMaterial(r, materials[i], path, m);
      // `m` is not in the list yet, so a match here is an earlier material of the same name.
      if (r.Ok() && (m.Name().empty() || out.FindMaterial(m.Name()) != nullptr))
        r.Fail(DataReader::Join(path, "name"), "must be given once and not be empty");
      if (r.Ok()) out.materials.push_back(std::move(m));
    }
    engine::MeshLibrary known;  // the built-in shapes, then each mesh as it is read
    const engine::Data::List& meshes = r.List(d, {}, "meshes", false);
    for (std::size_t i = 0; i < meshes.size() && r.Ok(); ++i) {
      const std::string path = DataReader::Index("meshes", i);
      const engine::Data& m = meshes[i];
      if (!r.ExpectTable(m, path, {"name", "parts", "vertices", "triangles"})) break;
      engine::Mesh mesh;
      mesh.name = r.String(m, path, "name", true);
      // `known` has both the built-in shapes and the earlier meshes, so one lookup covers both
      // kinds of clash.
      if (r.Ok() && (mesh.name.empty() || known.Find(mesh.name) != engine::MeshId::None)) {
        r.Fail(DataReader::Join(path, "name"), "must be new: not empty, not a built-in shape, not given before");
      } else if (r.Ok() && (m.Find("parts") != nullptr) == (m.Find("vertices") != nullptr)) {
        // Reached when both keys are present or both are missing, as the two tests are then equal.
        // "vertices" without "triangles" is caught later, in ReadVertices.
        r.Fail(path, "needs either \"parts\" or \"vertices\" with \"triangles\"");
      } else if (r.Ok() && m.Find("parts") != nullptr) {
        // The key check above lets "triangles" through for either form, so the pairing needs a
        // test of its own.
        if (m.Find("triangles") != nullptr) r.Fail(DataReader::Join(path, "triangles"), "only with \"vertices\"");
        ReadParts(r, r.List(m, path, "parts", true), DataReader::Join(path, "parts"), known, mesh);
      } else if (r.Ok()) {
        ReadVertices(r, m, path, mesh);
      }
      if (!r.Ok()) break;
      // The mesh must be added before the move below, which takes its data away.
      known.Add(mesh);
      mesh.ComputeBounds();
      out.meshes.push_back(std::move(mesh));
    }
  }
  if (!r.Ok()) {
    // A caller may pass null for `error`; the failure then shows only in the empty result.
    if (error != nullptr) *error = r.Error();
    return std::nullopt;
  }
  return out;
}

}  // namespace content
