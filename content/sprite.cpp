/*
 * Paints images in code, pixel by pixel: a round icon with a cross, a rounded panel with a border
 * and a plan of a map seen from above. The map picture fits the bounds of the boxes it keeps into
 * the image, sends a vertical ray down through each pixel's centre, colours the pixel by the
 * highest box met and then stamps markers on top. The plans used for the rays point back at the
 * boxes, so that list must not change once they are made.
 */
#include "content/sprite.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/mathf.h"

namespace content {
namespace {

engine::Color Shade(const engine::Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// A box as the preview's rays meet it: its rotation undone, and the ground plan's rectangle it
// covers (a ray outside it cannot meet the box), worked out once per box rather than per pixel.
struct PlanBox {
  const MapBox* box;
  engine::Quat inv;
  engine::Vec3 down;  // the rays' direction in the box's own frame
  engine::Vec3 half;
  float minX, maxX, minZ, maxZ;
};

// Rays start at this height with a distance of 0, so what lies above it is not seen.
constexpr float kHigh = 10000;

// Where a vertical ray down through (x, z) first meets the box, if it does.
bool TopOfBox(const PlanBox& b, float x, float z, float& top) {
  if (x < b.minX || x > b.maxX || z < b.minZ || z > b.maxZ) return false;
  // Rotating the ray instead of the box keeps lengths, so a distance found in the box's frame is
  // also a drop in world units.
  const engine::Vec3 o = b.inv * (engine::Vec3(x, kHigh, z) - b.box->position);
  const engine::Vec3& d = b.down;
  const engine::Vec3& half = b.half;
  float tMin = 0, tMax = std::numeric_limits<float>::max();
  for (int axis = 0; axis < 3; ++axis) {
    // A ray parallel to a pair of faces would divide by nearly zero; it runs between them all the
    // way or misses. An unrotated box takes this path for x and z.
    if (std::fabs(d[axis]) < 1e-8f) {
      if (o[axis] < -half[axis] || o[axis] > half[axis]) return false;
      continue;
    }
    // For an unrotated box 2 high centred at y = 1, o.y is 9999 and the y distances are 10000 and
    // 9998; swapped, the entry is 9998 and the top 10000 - 9998 = 2.
    float t0 = (-half[axis] - o[axis]) / d[axis];
    float t1 = (half[axis] - o[axis]) / d[axis];
    if (t0 > t1) std::swap(t0, t1);
    tMin = std::max(tMin, t0);
    tMax = std::min(tMax, t1);
    if (tMin > tMax) return false;
  }
  top = kHigh - tMin;
  return true;
}

// The three low bits of the index pick the sides in x, y and z: corner 5 (binary 101) is +x, -y,
// +z.
void Corners(const MapBox& b, engine::Vec3 (&out)[8]) {
  const engine::Quat q = engine::math::Euler(b.eulerAngles);
  for (int corner = 0; corner < 8; ++corner) {
    const engine::Vec3 local{(corner & 1 ? 0.5f : -0.5f) * b.size.x, (corner & 2 ? 0.5f : -0.5f) * b.size.y,
                             (corner & 4 ? 0.5f : -0.5f) * b.size.z};
    out[corner] = b.position + q * local;
  }
}

PlanBox PlanOf(const MapBox& b) {
  const engine::Quat inv = glm::conjugate(engine::math::Euler(b.eulerAngles));
  PlanBox plan{&b, inv, inv * engine::Vec3(0, -1, 0), b.size * 0.5f, 1e30f, -1e30f, 1e30f, -1e30f};
  engine::Vec3 corners[8];
  Corners(b, corners);
  for (const engine::Vec3& c : corners) {
    plan.minX = std::min(plan.minX, c.x), plan.maxX = std::max(plan.maxX, c.x);
    plan.minZ = std::min(plan.minZ, c.z), plan.maxZ = std::max(plan.maxZ, c.z);
  }
  // A margin for rounding: at the rectangle's very edge the ray test itself decides.
  const float margin = 1e-3f * (1 + std::max(plan.maxX - plan.minX, plan.maxZ - plan.minZ));
  plan.minX -= margin, plan.maxX += margin, plan.minZ -= margin, plan.maxZ += margin;
  return plan;
}

// Pixels outside the image are dropped, so a marker may lie partly or wholly off it.
void Dot(Sprite& s, int cx, int cy, int radius, const engine::Color& c) {
  for (int y = cy - radius; y <= cy + radius; ++y)
    for (int x = cx - radius; x <= cx + radius; ++x)
      if (x >= 0 && y >= 0 && x < s.width && y < s.height &&
          (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
        s.SetPixel(x, y, c);
}

}  // namespace

Sprite MakeCloseIcon(std::string name, int size, const engine::Color& face, const engine::Color& cross) {
  Sprite s(std::move(name), size, size);
  const float r = size * 0.5f;
  const float stroke = std::max(1.0f, size * 0.09f);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float px = x + 0.5f - r, py = y + 0.5f - r;
      if (px * px + py * py > r * r) continue;  // outside the face: transparent
      // Distance to the two diagonals, inside the inner 60 % of the face.
      const float onDiagonal = std::min(std::fabs(px - py), std::fabs(px + py)) / std::sqrt(2.0f);
      const bool inCross = onDiagonal <= stroke * 0.5f && std::fabs(px) < r * 0.45f && std::fabs(py) < r * 0.45f;
      s.SetPixel(x, y, inCross ? cross : face);
    }
  return s;
}

Sprite MakePanel(std::string name, int width, int height, const engine::Color& fill, const engine::Color& border,
                 int cornerRadius) {
  Sprite s(std::move(name), width, height);
  const int r = std::clamp(cornerRadius, 0, std::min(width, height) / 2);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Distance into the rounded corner, if the pixel lies in one.
      const int cx = x < r ? r : (x >= width - r ? width - r - 1 : x);
      const int cy = y < r ? r : (y >= height - r ? height - r - 1 : y);
      const float d = std::hypot(static_cast<float>(x - cx), static_cast<float>(y - cy));
      if (d > r) continue;
      const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1 || d > r - 1;
      s.SetPixel(x, y, edge ? border : fill);
    }
  return s;
}

Sprite MakeMapPreview(std::string name, const MapData& map, int width, int height) {
  Sprite s(std::move(name), width, height);
  // The ground plan's extent: the boxes' bounds, kept in the image's aspect ratio.
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f, minY = 1e9f, maxY = -1e9f;
  // The boxes seen from above: those wholly above the preview's ceiling are left out.
  std::vector<MapBox> boxes;
  for (const MapBox& b : map.boxes) {
    engine::Vec3 corners[8];
    Corners(b, corners);
    float lowest = corners[0].y;
    for (const engine::Vec3& c : corners) lowest = std::min(lowest, c.y);
    if (lowest <= map.previewCeiling) boxes.push_back(b);
  }
  for (const MapBox& b : boxes) {
    engine::Vec3 corners[8];
    Corners(b, corners);
    for (const engine::Vec3& p : corners) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
      minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
  }
  // Without boxes the bounds are still inside out; a 2-unit square gives a usable scale, and the
  // picture is background plus markers.
  if (boxes.empty()) minX = minZ = minY = -1, maxX = maxZ = maxY = 1;
  const float cx = (minX + maxX) * 0.5f, cz = (minZ + maxZ) * 0.5f;
  // World units per pixel, the larger of the two so that both directions fit: 100 by 50 units in
  // 200 by 200 pixels gives 0.5, and the plan takes up the middle 100 rows.
  const float scale = std::max((maxX - minX) / width, (maxZ - minZ) / height);
  const auto toWorld = [&](int px, int py, float& x, float& z) {
    x = cx + (px + 0.5f - width * 0.5f) * scale;
    z = cz - (py + 0.5f - height * 0.5f) * scale;  // north (+z) at the top
  };
  const auto toPixel = [&](engine::Vec3 p, int& px, int& py) {
    // Floor, not a plain cast, which would pull -0.3 to pixel 0 instead of -1.
    px = static_cast<int>(std::floor((p.x - cx) / scale + width * 0.5f));
    py = static_cast<int>(std::floor(-(p.z - cz) / scale + height * 0.5f));
  };

  const engine::Color background{0.05f, 0.07f, 0.09f, 1};
  const engine::Color concrete{0.55f, 0.56f, 0.58f, 1}, metal{0.38f, 0.5f, 0.62f, 1}, wood{0.6f, 0.42f, 0.22f, 1};
  // At least 1, so that a flat map does not divide by zero below.
  const float span = std::max(maxY - minY, 1.0f);
  std::vector<PlanBox> plans;
  plans.reserve(boxes.size());
  for (const MapBox& b : boxes) plans.push_back(PlanOf(b));
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) {
      float x, z;
      toWorld(px, py, x, z);
      float best = -1e9f;
      const MapBox* hit = nullptr;
      for (const PlanBox& b : plans) {
        float top;
        // Of tops at the same height, the box listed first wins.
        if (TopOfBox(b, x, z, top) && top > best) best = top, hit = b.box;
      }
      if (hit == nullptr) {
        s.SetPixel(px, py, background);
        continue;
      }
      const engine::Color base = hit->tag == "Metal" ? metal : hit->tag == "Wood" ? wood : concrete;
      // Higher is brighter: a top at the lowest level gets 0.55 of the base colour, one halfway up
      // the span 0.775.
      s.SetPixel(px, py, Shade(base, 0.55f + 0.45f * std::clamp((best - minY) / span, 0.0f, 1.0f)));
    }

  // Markers go on last so that boxes cannot cover them, and later ones paint over earlier ones:
  // spawns over buy spots over ladders.
  int px, py;
  for (const MapBox& l : map.ladders) {
    toPixel(l.position, px, py);
    Dot(s, px, py, 2, {1, 0.85f, 0.2f, 1});
  }
  for (const MapPoint& b : map.buySpots) {
    toPixel(b.position, px, py);
    Dot(s, px, py, 3, {1, 1, 1, 1});
  }
  for (const MapPoint& p : map.spawnPoints) {
    toPixel(p.position, px, py);
    // rfind from position 0 is a prefix test, so "TeamASpawn3" matches; a point with neither
    // prefix is not drawn.
    if (p.name.rfind("TeamASpawn", 0) == 0) Dot(s, px, py, 2, {0.25f, 0.51f, 0.73f, 1});
    else if (p.name.rfind("TeamBSpawn", 0) == 0) Dot(s, px, py, 2, {0.33f, 0.75f, 0.29f, 1});
  }
  return s;
}

}  // namespace content
