/*
 * Reads a table of surface looks and paints the textures they use from noise that depends on
 * nothing but seed and pixel position. ReadSurfaceLooks takes the textures first, because a look's
 * texture name is checked against the names collected there, then the looks, and last insists on
 * the concrete look that ForTag falls back to. The shared DataReader carries a failure through
 * these steps: the loops stop once it is no longer Ok, and the half-filled result is dropped.
 */
#include "content/surface_looks.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "content/data_reader.h"
#include "engine/core/data.h"

namespace content {
namespace {

// The reader rejects sizes outside these limits while PaintSurface clamps them; the reader's
// message spells the numbers out and must change with them.
constexpr int kMinSide = 8;
constexpr int kMaxSide = 512;

// Unsigned arithmetic wraps by definition, so overflow and negative coordinates are well defined
// here. A change to a constant or shift repaints the textures for the same seed.
std::uint32_t Hash(unsigned seed, int x, int y) {
  std::uint32_t h =
      seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

float Noise(unsigned seed, int x, int y) { return static_cast<float>(Hash(seed, x, y) & 0xFFFFu) / 65535.0f; }

// Smooth noise on a grid of `cell` pixels that wraps around `size`, so the texture tiles.
float SmoothNoise(unsigned seed, float x, float y, int cell, int size) {
  // Grid cells around the texture, at least 1 because it is the divisor of % below. Size 64 with
  // cell 8 gives 8 cells, so column 8 reads column 0 again and the edges meet.
  const int cells = std::max(1, size / cell);
  const float fx = x / static_cast<float>(cell), fy = y / static_cast<float>(cell);
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
  const auto at = [&](int cx, int cy) {
    // % keeps the sign of its left side, hence the second round: -1 % 8 is -1, and adding 8 gives
    // 7.
    return Noise(seed, ((cx % cells) + cells) % cells, ((cy % cells) + cells) % cells);
  };
  // Eases the blend so that its slope is zero at the grid points, which hides the cell edges: 0.25
  // becomes 0.15625.
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return top + (bottom - top) * sy;
}

engine::Color Mix(const engine::Color& a, const engine::Color& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

engine::Color ShadeClamped(const engine::Color& c, float f) {
  return {std::clamp(c.r * f, 0.0f, 1.0f), std::clamp(c.g * f, 0.0f, 1.0f), std::clamp(c.b * f, 0.0f, 1.0f), 1};
}

std::optional<SurfacePattern> PatternByName(std::string_view name) {
  if (name == "speckle") return SurfacePattern::Speckle;
  if (name == "planks") return SurfacePattern::Planks;
  if (name == "plates") return SurfacePattern::Plates;
  return std::nullopt;
}

}  // namespace

Sprite PaintSurface(std::string name, SurfacePattern pattern, int size, const engine::Color& base,
                    const engine::Color& accent, unsigned seed) {
  size = std::clamp(size, kMinSide, kMaxSide);
  Sprite s(std::move(name), size, size);
  s.wrap = engine::TextureWrap::Repeat;
  const int plank = std::max(2, size / 4);
  const int plate = std::max(4, size / 2);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float grain = Noise(seed, x, y);
      // Another seed, so that the blotches do not reuse the grain's values.
      const float blotch =
          SmoothNoise(seed + 7, static_cast<float>(x), static_cast<float>(y), std::max(2, size / 8), size);
      engine::Color c;
      switch (pattern) {
        case SurfacePattern::Speckle: c = ShadeClamped(Mix(base, accent, blotch * 0.8f), 0.92f + 0.16f * grain); break;
        case SurfacePattern::Planks: {
          const int row = y / plank;
          // The first row of a board is a seam, and so is one pixel column per board, moved by a
          // third of the size from board to board: at size 64 it is at x = 0, 43, 22 and 0.
          const bool seam = y % plank == 0 || (x + row * size / 3) % size == 0;
          // The sine runs over y, so the streaks lie along the boards; the blotch bends them and
          // the row shifts them from board to board.
          const float streak =
              0.5f + 0.5f * std::sin(static_cast<float>(y) * 1.7f + blotch * 6.0f + static_cast<float>(row));
          c = seam ? accent
                   : ShadeClamped(Mix(base, accent, 0.25f * streak),
                                  0.94f + 0.1f * grain - 0.06f * static_cast<float>(row % 2));
          break;
        }
        case SurfacePattern::Plates: {
          const int px = x % plate, py = y % plate;
          const bool seam = px == 0 || py == 0;
          // At size 64 a plate is 32 and r is 4, so near() holds for 6 to 10 and 22 to 26; where
          // both x and y are near, four square rivets of 5 pixels appear per plate.
          const int r = std::max(1, plate / 8);
          const auto near = [&](int a) {
            return std::abs(a - r * 2) <= r / 2 || std::abs(a - (plate - r * 2)) <= r / 2;
          };
          const bool rivet = near(px) && near(py);
          c = seam ? accent
                   : (rivet ? ShadeClamped(base, 1.25f) : ShadeClamped(base, 0.95f + 0.08f * grain + 0.06f * blotch));
          break;
        }
      }
      s.SetPixel(x, y, c);
    }
  return s;
}

// The result points into looks and goes stale when that list changes.
const SurfaceLook* SurfaceLooks::ForTag(std::string_view tag) const {
  const SurfaceLook* concrete = nullptr;
  for (const SurfaceLook& l : looks) {
    if (l.tag == tag) return &l;
    if (l.tag == kConcreteSurface) concrete = &l;
  }
  return concrete;
}

std::string SurfaceMaterialName(std::string_view tag) { return "surface/" + std::string(tag); }

void ReadPaintedTextures(DataReader& r, const engine::Data& d, std::set<std::string>& names, std::vector<Sprite>& out) {
  const engine::Data::List& textures = r.List(d, {}, "textures", false);
  for (std::size_t i = 0; i < textures.size() && r.Ok(); ++i) {
    const std::string path = DataReader::Index("textures", i);
    const engine::Data& t = textures[i];
    if (!r.ExpectTable(t, path, {"name", "pattern", "size", "base", "accent", "seed"})) break;
    std::string name = r.String(t, path, "name", true);
    const std::string patternName = r.String(t, path, "pattern", true);
    const int size = r.Int(t, path, "size", false, 64);
    const engine::Color base = r.Color(t, path, "base", true);
    const engine::Color accent = r.Color(t, path, "accent", false, base);
    const int seed = r.Int(t, path, "seed", false, 1);
    const std::optional<SurfacePattern> pattern = PatternByName(patternName);
    if (!r.Ok()) break;
    // The insert is the duplicate test too: its second value is false for a name already taken,
    // even by an earlier call with the same set.
    if (name.empty() || !names.insert(name).second) {
      r.Fail(DataReader::Join(path, "name"), "must be given once and not be empty");
    } else if (!pattern) {
      r.Fail(DataReader::Join(path, "pattern"), "must be \"speckle\", \"planks\" or \"plates\"");
    } else if (size < kMinSide || size > kMaxSide) {
      r.Fail(DataReader::Join(path, "size"), "must be 8 to 512");
    } else {
      out.push_back(PaintSurface(std::move(name), *pattern, size, base, accent, static_cast<unsigned>(seed)));
    }
  }
}

std::optional<SurfaceLooks> ReadSurfaceLooks(const engine::Data& d, std::string_view what, std::string* error) {
  DataReader r{std::string(what)};
  SurfaceLooks out;
  std::set<std::string> textureNames;
  if (r.ExpectTable(d, {}, {"textures", "surfaces"})) {
    ReadPaintedTextures(r, d, textureNames, out.textures);
    const engine::Data::List& surfaces = r.List(d, {}, "surfaces", true);
    std::set<std::string> tags;
    for (std::size_t i = 0; i < surfaces.size() && r.Ok(); ++i) {
      const std::string path = DataReader::Index("surfaces", i);
      const engine::Data& s = surfaces[i];
      if (!r.ExpectTable(s, path, {"tag", "color", "texture", "tiling"})) break;
      SurfaceLook look;
      look.tag = r.String(s, path, "tag", true);
      look.color = r.Color(s, path, "color", false, look.color);
      look.texture = r.String(s, path, "texture", false);
      look.tiling = static_cast<float>(r.Number(s, path, "tiling", false, 1));
      if (!r.Ok()) break;
      if (look.tag.empty() || !tags.insert(look.tag).second)
        r.Fail(DataReader::Join(path, "tag"), "must be given once and not be empty");
      else if (!look.texture.empty() && textureNames.count(look.texture) == 0)
        r.Fail(DataReader::Join(path, "texture"), "no texture \"" + look.texture + "\" in this file");
      else if (!(look.tiling > 0 && look.tiling <= 100))
        r.Fail(DataReader::Join(path, "tiling"), "must be above 0 and at most 100");
      else out.looks.push_back(std::move(look));
    }
    // ForTag returns nullptr for this tag exactly when no look has it, since its fallback is the
    // same look.
    if (r.Ok() && out.ForTag(kConcreteSurface) == nullptr) r.Fail("surfaces", "needs a \"Concrete\" look");
  }
  if (!r.Ok()) {
    if (error != nullptr) *error = r.Error();
    return std::nullopt;
  }
  return out;
}

}  // namespace content
