#include "content/hud_sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace content {
namespace {

constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr int kIconSize = 64;

// A shape as its opacity (0 to 1) at a point; a pixel averages 4 x 4 samples, for soft edges.
using Shape = std::function<float(float x, float y)>;

Sprite Draw(const char* name, int width, int height, const Shape& opacity, const engine::Color& colour = kWhite) {
  Sprite s(name, width, height);
  constexpr int kSamples = 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float cover = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) cover += opacity(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples);
      if (cover == 0) continue;
      engine::Color c = colour;
      c.a *= cover / (kSamples * kSamples);
      s.SetPixel(x, y, c);
    }
  return s;
}

bool InTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy) {
  const auto side = [&](float x0, float y0, float x1, float y1) {
    return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
  };
  const float d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
  return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

// Rows run from the top: y grows downward in every shape below.
bool Fire(float x, float y) {  // a bullet standing on its base
  const float c = kIconSize / 2.0f;
  const float dx = (x - c) / 8, dy = (y - 26) / 16;
  const bool tip = y < 26 && dx * dx + dy * dy <= 1;
  const bool body = std::fabs(x - c) <= 8 && y >= 26 && y <= 50;
  const bool base = std::fabs(x - c) <= 10 && y > 50 && y <= 56;
  return tip || body || base;
}

bool Reload(float x, float y) {  // a ring turning clockwise, open after its arrowhead at the top
  const float c = kIconSize / 2.0f;
  const float r = std::hypot(x - c, y - c);
  const float fromTop = std::atan2(y - c, x - c) + std::numbers::pi_v<float> / 2;
  const bool ring = r >= 16 && r <= 22 && !(fromTop > 0 && fromTop < 1.0f);
  const bool head = InTriangle(x, y, c - 2, c - 29, c - 2, c - 9, c + 11, c - 19);
  return ring || head;
}

bool Aim(float x, float y) {  // a ring with four ticks and a dot
  const float c = kIconSize / 2.0f;
  const float r = std::hypot(x - c, y - c);
  const bool ring = r >= 19 && r <= 23;
  const bool ticks = (std::fabs(x - c) <= 2 && (std::fabs(y - c) >= 8 && std::fabs(y - c) <= 28)) ||
                     (std::fabs(y - c) <= 2 && (std::fabs(x - c) >= 8 && std::fabs(x - c) <= 28));
  return ring || ticks || r <= 3;
}

bool Jump(float x, float y) {  // an arrow up over a bar
  const float c = kIconSize / 2.0f;
  return InTriangle(x, y, c, 8, c - 18, 28, c + 18, 28) || (std::fabs(x - c) <= 6 && y >= 28 && y <= 46) ||
         (std::fabs(x - c) <= 20 && y >= 50 && y <= 56);
}

bool Switch(float x, float y) {  // two arrows passing each other
  const bool upper = (y >= 18 && y <= 24 && x >= 10 && x <= 44) || InTriangle(x, y, 44, 9, 44, 33, 58, 21);
  const bool lower = (y >= 40 && y <= 46 && x >= 20 && x <= 54) || InTriangle(x, y, 20, 31, 20, 55, 6, 43);
  return upper || lower;
}

}  // namespace

std::vector<Sprite> MakeHudSprites() {
  std::vector<Sprite> out;
  out.push_back(Draw(kHudWhite, 4, 4, [](float, float) { return true; }));
  // A bar with a point toward the screen's centre (the bottom edge, where its pivot is).
  out.push_back(Draw(kHudHitMarker, 128, 31, [](float x, float y) {
    const float fromCentre = std::fabs(x - 64) / 64;
    return y >= 4 + fromCentre * 14 && y <= 14 + fromCentre * 14 + (1 - fromCentre) * 13;
  }));
  // A ring over a faint face.
  out.push_back(Draw(kHudPad, 120, 120, [](float x, float y) {
    const float r = std::hypot(x - 60, y - 60);
    return r > 60 ? 0.0f : (r >= 55 ? 1.0f : 0.15f);
  }));
  out.push_back(
      Draw(kHudKnob, 100, 100, [](float x, float y) { return std::hypot(x - 50, y - 50) <= 50; }, {1, 1, 1, 0.35f}));
  out.push_back(Draw(kHudFireIcon, kIconSize, kIconSize, Fire));
  out.push_back(Draw(kHudReloadIcon, kIconSize, kIconSize, Reload));
  out.push_back(Draw(kHudAimIcon, kIconSize, kIconSize, Aim));
  out.push_back(Draw(kHudJumpIcon, kIconSize, kIconSize, Jump));
  out.push_back(Draw(kHudSwitchIcon, kIconSize, kIconSize, Switch));
  // Black around a clear round view with a thin cross; twice as wide as high, so it fills the
  // sides of a wide screen.
  out.push_back(Draw(kHudScope, 512, 256,
                     [](float x, float y) {
                       const float r = std::hypot(x - 256, y - 128);
                       const bool cross = (std::fabs(x - 256) < 0.75f || std::fabs(y - 128) < 0.75f) && r < 120;
                       return r >= 120 || cross;
                     },
                     {0, 0, 0, 1}));
  return out;
}

}  // namespace content
