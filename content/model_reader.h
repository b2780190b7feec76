#pragma once
// Meshes, materials and their painted textures described in content (models.json), for
// templates to name in their renderers:
//
//   {"textures": [ ...as in surfaces.json... ],
//    "materials": [{"name": "soldier/teamA", "color": [r, g, b, a], "mainTexture": "soldier/cloth",
//                   "tiling": [x, y], "mode": "opaque",
//                   "colors": {"_EmissionColor": [r, g, b]}, "textures": {"_DetailTex": "name"}}],
//    "meshes": [{"name": "weapon/rifle",
//                "parts": [{"mesh": "Box", "position": [x, y, z], "rotation": [x, y, z],
//                           "scale": [x, y, z]}]},
//               {"name": "wedge", "vertices": [[x, y, z, nx, ny, nz, u, v], ...],
//                "triangles": [[0, 1, 2], ...]}]}
//
// A mesh is either made of parts (built-in shapes or meshes described earlier in the file,
// placed, turned by Euler angles in degrees and scaled) or given vertex by vertex with its
// triangles wound counter-clockwise seen from the front. Modes: "opaque", "transparent",
// "additive". The textures a material names are checked by the content loader, which also
// knows the surfaces' textures and the sprites.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/sprite.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {
class Data;
}

namespace content {

struct Models {
  std::vector<engine::Mesh> meshes;
  std::vector<engine::Material> materials;
  std::vector<Sprite> textures;  // painted when read

  const engine::Mesh* FindMesh(std::string_view name) const;
  const engine::Material* FindMaterial(std::string_view name) const;
};

inline constexpr std::size_t kMaxMeshVertices = 65536;
inline constexpr std::size_t kMaxMeshParts = 256;

std::optional<Models> ReadModels(const engine::Data& data, std::string_view what, std::string* error);

}  // namespace content
