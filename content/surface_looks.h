#pragma once
// How map surfaces look, by the tag of their box: a colour and a texture our own code paints,
// repeated a number of times per world unit. "Metal" and "Wood" have looks of their own;
// every other tag wears "Concrete".
//
//   {"textures": [{"name": "surface/metal", "pattern": "plates", "size": 64,
//                  "base": [r, g, b], "accent": [r, g, b], "seed": 3}],
//    "surfaces": [{"tag": "Metal", "color": [r, g, b], "texture": "surface/metal", "tiling": 0.5}]}
//
// Patterns: "speckle" (grain and blotches), "planks" (boards with dark seams and grain),
// "plates" (panels with seams and rivets). Each look becomes the shared material
// "surface/<tag>".
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/sprite.h"
#include "engine/math/types.h"

namespace engine {
class Data;
}

namespace content {

class DataReader;

inline constexpr std::string_view kConcreteSurface = "Concrete";

struct SurfaceLook {
  std::string tag;
  engine::Color color{1, 1, 1, 1};
  std::string texture;  // empty: the colour alone
  float tiling = 1;  // texture repeats per world unit
};

struct SurfaceLooks {
  std::vector<SurfaceLook> looks;
  std::vector<Sprite> textures;  // painted when read

  // The look for a box's tag: its own, else "Concrete"'s, else nullptr.
  const SurfaceLook* ForTag(std::string_view tag) const;
};

// The shared material name a look becomes.
std::string SurfaceMaterialName(std::string_view tag);

// Paints the textures a table's optional "textures" list describes (the format above), adding
// their names to `names`; a name already there is an error.
void ReadPaintedTextures(DataReader& r, const engine::Data& d, std::set<std::string>& names, std::vector<Sprite>& out);

std::optional<SurfaceLooks> ReadSurfaceLooks(const engine::Data& data, std::string_view what, std::string* error);

enum class SurfacePattern { Speckle, Planks, Plates };
// A square texture of `size` pixels that tiles seamlessly, the same for the same arguments.
Sprite PaintSurface(std::string name, SurfacePattern pattern, int size, const engine::Color& base,
                    const engine::Color& accent, unsigned seed);

}  // namespace content
