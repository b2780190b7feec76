/*
 * Converts GUI commands and canvas items into textured triangles in a single mesh. Both paths find
 * their source texels in the image atlas or a glyph atlas, compute target corners and end in Quad,
 * which appends vertices and decides when a new batch starts. Call Begin first, then the Add
 * methods in back-to-front order, because quads are drawn in the order they were added. Glyph
 * atlases are created on demand and outlast Begin, so later frames reuse them.
 */
#include "platform/gles/ui_mesh_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/canvas/canvas_system.h"
#include "engine/gui/gui_types.h"
#include "engine/text/font.h"
#include "engine/text/fonts.h"
#include "engine/text/text_layout.h"
#include "platform/gles/glyph_atlas.h"
#include "platform/gles/image_atlas.h"

namespace platform {

// Top-left, top-right, bottom-right, bottom-left.
struct UiMeshBuilder::Corners {
  std::array<engine::Vec2, 4> p;
};

namespace {

using engine::Color;
using engine::Rect;
using engine::Vec2;

// NaN and infinities become 0 before rounding, as lround has no defined result for them. 0.5 gives
// 127.5, which rounds to 128.
std::uint8_t Channel(float c) {
  if (!std::isfinite(c)) return 0;
  return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

// One NaN would slip past the size comparisons further on and reach the vertices, so callers drop
// the whole command or item.
bool Finite(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

// Rectangles that do not overlap give zero width or height, never a negative one, which
// ClippedQuad then rejects.
Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Texel rectangle to 0..1 coordinates of an atlas.
Rect Normalised(const PixelRect& r, int atlasWidth, int atlasHeight) {
  const float w = static_cast<float>(atlasWidth), h = static_cast<float>(atlasHeight);
  return {static_cast<float>(r.x) / w, static_cast<float>(r.y) / h, static_cast<float>(r.width) / w,
          static_cast<float>(r.height) / h};
}

// The three spans of one axis of a nine-slice: the fixed start edge, the stretched middle and the
// fixed end edge, shrunk in proportion when the target is smaller than the two edges.
struct Slices {
  std::array<float, 4> at;  // target edges
  std::array<float, 4> uv;  // source edges, in texels
};
// Start 10, size 100, edges of 8 and a 32-texel source at 0 give targets 10, 18, 102, 110 and
// texels 0, 8, 24, 32. With size 10 both edges shrink to 5, giving targets 10, 15, 15, 20, while
// the texels stay the same, so the edges are squeezed and the middle vanishes.
Slices SliceAxis(float start, float size, float startEdge, float endEdge, float sourceStart, float sourceSize) {
  startEdge = std::clamp(startEdge, 0.0f, sourceSize);
  // Clamped against what the start edge left over, so the two source edges cannot cross and the
  // upper bound is never negative.
  endEdge = std::clamp(endEdge, 0.0f, sourceSize - startEdge);
  float a = startEdge, b = endEdge;
  // The second test keeps a negative size with no borders from dividing by zero.
  if (a + b > size && a + b > 0) {
    const float shrink = size / (a + b);
    a *= shrink;
    b *= shrink;
  }
  return {{start, start + a, start + size - b, start + size},
          {sourceStart, sourceStart + startEdge, sourceStart + sourceSize - endEdge, sourceStart + sourceSize}};
}

const engine::Font& FaceFor(engine::Fonts& fonts, std::string_view family, engine::FontStyle style) {
  return fonts.Face(family, style);
}

}  // namespace

UiMeshBuilder::UiMeshBuilder(engine::Fonts& fonts, ImageAtlas& images) : fonts_(fonts), images_(images) {}
UiMeshBuilder::~UiMeshBuilder() = default;

// Fonts are matched by address, so a font must stay where it is while its atlas is in use. Atlases
// sit behind unique_ptr, so the references returned here and the pointers kept in batches survive
// growth of the vector.
GlyphAtlas& UiMeshBuilder::Glyphs(const engine::Font& font, int size) {
  for (const auto& atlas : glyphAtlases_) {
    if (&atlas->Font() == &font && atlas->Size() == size) return *atlas;
  }
  return *glyphAtlases_.emplace_back(std::make_unique<GlyphAtlas>(font, size));
}

void UiMeshBuilder::Quad(const Corners& at, const Corners& uv, Color color, GlyphAtlas* glyphs) {
  // Only two different glyph atlases force a new batch, because image quads can join either.
  // Image, text A, image, text B makes two batches: the first has 18 vertices, the second starts
  // at 18 with 6.
  if (mesh_.batches.empty() ||
      (glyphs != nullptr && mesh_.batches.back().glyphs != nullptr && mesh_.batches.back().glyphs != glyphs)) {
    mesh_.batches.push_back({glyphs, static_cast<std::uint32_t>(mesh_.vertices.size()), 0});
  }
  UiBatch& batch = mesh_.batches.back();
  // A batch opened by image quads takes on the first glyph atlas that follows; their flag of 0
  // keeps them sampling the image atlas.
  if (glyphs != nullptr) batch.glyphs = glyphs;
  const std::uint8_t r = Channel(color.r), g = Channel(color.g), b = Channel(color.b), a = Channel(color.a);
  const float flag = glyphs != nullptr ? 1.0f : 0.0f;
  // Two triangles sharing the diagonal from top-left to bottom-right, without an index buffer.
  for (const int i : {0, 1, 2, 0, 2, 3}) {
    mesh_.vertices.push_back({at.p[i].x, at.p[i].y, uv.p[i].x, uv.p[i].y, r, g, b, a, flag});
  }
  batch.vertexCount += 6;
}

void UiMeshBuilder::ClippedQuad(const Rect& at, const Rect& uv, Color color, GlyphAtlas* glyphs, const Rect& clip) {
  // Empty targets must go before the divisions by width and height below. Fully transparent quads
  // are dropped too.
  if (at.width <= 0 || at.height <= 0 || color.a <= 0) return;
  const Rect shown = Intersect(at, clip);
  if (shown.width <= 0 || shown.height <= 0) return;
  // The source rectangle shrinks with the target, so clipped images are cut, not squeezed.
  const float u0 = uv.x + (shown.x - at.x) / at.width * uv.width;
  // A target 100 wide at x 0, clipped to start at 25, keeps the source from u 0.25 to 1.
  const float u1 = uv.x + (shown.xMax() - at.x) / at.width * uv.width;
  const float v0 = uv.y + (shown.y - at.y) / at.height * uv.height;
  const float v1 = uv.y + (shown.yMax() - at.y) / at.height * uv.height;
  Quad({{Vec2{shown.x, shown.y}, Vec2{shown.xMax(), shown.y}, Vec2{shown.xMax(), shown.yMax()},
         Vec2{shown.x, shown.yMax()}}},
       {{Vec2{u0, v0}, Vec2{u1, v0}, Vec2{u1, v1}, Vec2{u0, v1}}}, color, glyphs);
}

void UiMeshBuilder::AddGui(std::span<const engine::GuiDrawCommand> commands) {
  for (const engine::GuiDrawCommand& c : commands) {
    if (!Finite(c.rect) || !Finite(c.clip) || !Finite(c.contentRect)) continue;
    // Background before text, so that the text lies on top.
    Background(c);
    GuiText(c);
  }
}

void UiMeshBuilder::Background(const engine::GuiDrawCommand& c) {
  if (c.texture.empty()) return;
  const PixelRect* image = images_.Find(c.texture);
  if (image == nullptr) return;  // a name with no image: the control has no background
  // Border sizes serve both as texels in the source and as render pixels on the target, so
  // unshrunk corners are drawn at their natural size.
  const Slices x = SliceAxis(c.rect.x, c.rect.width, c.border.left, c.border.right, static_cast<float>(image->x),
                             static_cast<float>(image->width));
  const Slices y = SliceAxis(c.rect.y, c.rect.height, c.border.top, c.border.bottom, static_cast<float>(image->y),
                             static_cast<float>(image->height));
  const float w = ImageAtlas::kWidth, h = ImageAtlas::kHeight;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const Rect at{x.at[col], y.at[row], x.at[col + 1] - x.at[col], y.at[row + 1] - y.at[row]};
      const Rect uv{x.uv[col] / w, y.uv[row] / h, (x.uv[col + 1] - x.uv[col]) / w, (y.uv[row + 1] - y.uv[row]) / h};
      // Each of the nine pieces is clipped by itself; pieces with no area, such as those of a zero
      // border, add no vertices.
      ClippedQuad(at, uv, c.backgroundColor, nullptr, c.clip);
    }
  }
}

void UiMeshBuilder::GuiText(const engine::GuiDrawCommand& c) {
  // An empty text field with focus still has to show its caret, so empty text alone does not end
  // the method.
  const bool caret = c.focused && c.cursor >= 0 && c.kind == engine::GuiControlKind::TextField;
  if (c.text.empty() && !caret) return;
  const int size = engine::EffectiveFontSize(c.fontSize);
  const engine::Font& font = FaceFor(fonts_, c.font, c.fontStyle);
  GlyphAtlas& atlas = Glyphs(font, size);
  const engine::TextSpan span{c.text, &font, size};
  engine::TextLayout layout;
  engine::LayoutText({&span, 1},
                     {c.contentRect.width, c.contentRect.height, c.alignment,
                      c.wordWrap && c.kind != engine::GuiControlKind::TextField, 1},
                     layout);
  // The caret below uses c.clip instead, so it stays visible at the very edge of the content.
  const Rect clip = c.clipText ? Intersect(c.clip, c.contentRect) : c.clip;
  // Origin, glyph offsets and baseline are rounded separately, which puts each glyph quad on whole
  // pixels and maps one texel to one pixel.
  const float originX = std::round(c.contentRect.x), originY = std::round(c.contentRect.y);
  for (const engine::LaidLine& line : layout.lines) {
    for (std::uint32_t i = line.firstGlyph; i < line.firstGlyph + line.glyphCount && i < layout.glyphs.size(); ++i) {
      const engine::LaidGlyph& g = layout.glyphs[i];
      const AtlasGlyph* glyph = atlas.Glyph(g.cp);
      // A glyph without pixels has nothing to draw; the layout has already allowed for its
      // advance.
      if (glyph == nullptr || glyph->rect.width == 0) continue;
      const Rect at{originX + std::round(g.x) + static_cast<float>(glyph->left),
                    originY + std::round(line.baseline) - static_cast<float>(glyph->top),
                    static_cast<float>(glyph->rect.width), static_cast<float>(glyph->rect.height)};
      ClippedQuad(at, Normalised(glyph->rect, atlas.Width(), atlas.Height()), c.textColor, &atlas, clip);
    }
  }
  if (caret) {
    // The caret stands before the glyph at the cursor's byte, or after the last one.
    float x = 0, top = 0, height = static_cast<float>(font.Line(size).lineHeight);
    if (!layout.lines.empty()) {
      const engine::LaidLine& last = layout.lines.back();
      x = last.x + last.width;
      top = last.top;
    }
    bool placed = false;
    for (const engine::LaidLine& line : layout.lines) {
      for (std::uint32_t i = line.firstGlyph;
           !placed && i < line.firstGlyph + line.glyphCount && i < layout.glyphs.size(); ++i) {
        // Takes the first glyph that does not start before the cursor: with glyphs at bytes 0, 1
        // and 3, a cursor of 2 stands before the one at 3. Once placed is set, later lines are
        // passed over.
        if (static_cast<int>(layout.glyphs[i].byte) >= c.cursor) {
          x = layout.glyphs[i].x;
          top = line.top;
          placed = true;
        }
      }
    }
    const PixelRect white = images_.White();
    // A one-pixel-wide image quad; passing no glyph atlas means the caret never splits a batch.
    ClippedQuad({originX + std::round(x), originY + top, 1, height},
                Normalised(white, ImageAtlas::kWidth, ImageAtlas::kHeight), c.textColor, nullptr, c.clip);
  }
}

void UiMeshBuilder::AddCanvas(std::span<const engine::CanvasDrawItem> items, int renderHeight) {
  const float screenTop = static_cast<float>(renderHeight);
  // Bottom-left screen points, turned about the item's pivot, to top-left render pixels.
  auto place = [screenTop](const engine::CanvasDrawItem& item, Vec2 p) {
    // The turn is counter-clockwise in degrees and must come before the flip, which would reverse
    // it. With pivot (100, 100) and 90 degrees, (110, 100) becomes (100, 110), then y 490 on a
    // screen 600 tall. A rotation that is not finite counts as none.
    if (item.rotation != 0 && std::isfinite(item.rotation)) {
      const float rad = item.rotation * 3.14159265358979f / 180.0f;
      const float cs = std::cos(rad), sn = std::sin(rad);
      const Vec2 d = p - item.pivot;
      p = item.pivot + Vec2{d.x * cs - d.y * sn, d.x * sn + d.y * cs};
    }
    return Vec2{p.x, screenTop - p.y};
  };
  for (const engine::CanvasDrawItem& item : items) {
    if (!Finite(item.rect) || !std::isfinite(item.pivot.x) || !std::isfinite(item.pivot.y)) continue;
    const Rect& r = item.rect;
    if (item.kind == engine::CanvasDrawItem::Kind::Image) {
      PixelRect source = images_.White();
      // An item without a sprite is a plain tinted rectangle, while one whose sprite name is not
      // found is skipped.
      if (item.sprite) {
        const PixelRect* image = images_.Find(item.sprite.name);
        if (image == nullptr) continue;
        source = *image;
        const Rect& s = item.sprite.rect;
        // A sprite rectangle that is empty or reaches outside its image falls back to the whole
        // image, so neighbours in the atlas are never sampled.
        if (s.width > 0 && s.height > 0 && s.x >= 0 && s.y >= 0 && s.xMax() <= static_cast<float>(image->width) &&
            s.yMax() <= static_cast<float>(image->height)) {
          // Sprite rectangles count from the bottom of their image; atlas rows from the top.
          source = {image->x + static_cast<int>(s.x), image->y + image->height - static_cast<int>(s.yMax()),
                    static_cast<int>(s.width), static_cast<int>(s.height)};
        }
      }
      const Rect uv = Normalised(source, ImageAtlas::kWidth, ImageAtlas::kHeight);
      // Goes straight to Quad, as ClippedQuad can only cut upright rectangles and this one may be
      // turned.
      Quad({{place(item, {r.x, r.yMax()}), place(item, {r.xMax(), r.yMax()}), place(item, {r.xMax(), r.y}),
             place(item, {r.x, r.y})}},
           {{Vec2{uv.x, uv.y}, Vec2{uv.xMax(), uv.y}, Vec2{uv.xMax(), uv.yMax()}, Vec2{uv.x, uv.yMax()}}}, item.color,
           nullptr);
      continue;
    }
    // Text: one span per rich-text run, each in its own face, size and colour.
    const int baseSize = engine::EffectiveFontSize(item.fontSize);
    std::vector<engine::TextSpan> spans;
    // Runs parallel to spans: each glyph's span index picks from both, so they must grow together.
    std::vector<Color> colors;
    if (item.runs.runs.empty()) {
      spans.push_back({item.text, &FaceFor(fonts_, item.font, item.fontStyle), baseSize});
      colors.push_back(item.color);
    } else {
      for (const engine::RichTextRun& run : item.runs.runs) {
        // A run can add bold or italic to the item's style but cannot remove it.
        const engine::FontStyle style = engine::MakeFontStyle(run.bold || engine::IsBold(item.fontStyle),
                                                              run.italic || engine::IsItalic(item.fontStyle));
        spans.push_back({run.text, &FaceFor(fonts_, item.font, style),
                         run.size > 0 ? engine::EffectiveFontSize(run.size) : baseSize});
        // Only the item's alpha carries over, so fading the item fades its runs while they keep
        // their own colours.
        colors.push_back(run.color * Color{1, 1, 1, item.color.a});
      }
    }
    engine::TextLayout layout;
    engine::LayoutText(spans, {r.width, r.height, item.alignment, item.wrap, item.lineSpacing}, layout);
    const float left = std::round(r.x), top = std::round(r.yMax());  // the box's top edge, bottom-left space
    for (const engine::LaidLine& line : layout.lines) {
      // Lines that end below the box are cut, with half a pixel of tolerance: in a box 40 high, a
      // line ending at 40.4 stays. The first line is drawn even if it is too tall.
      if (item.truncate && line.top + line.height > r.height + 0.5f && &line != &layout.lines.front()) break;
      for (std::uint32_t i = line.firstGlyph; i < line.firstGlyph + line.glyphCount && i < layout.glyphs.size(); ++i) {
        const engine::LaidGlyph& g = layout.glyphs[i];
        if (g.span >= spans.size()) continue;
        GlyphAtlas& atlas = Glyphs(*spans[g.span].font, spans[g.span].size);
        const AtlasGlyph* glyph = atlas.Glyph(g.cp);
        if (glyph == nullptr || glyph->rect.width == 0) continue;
        const float x0 = left + std::round(g.x) + static_cast<float>(glyph->left);
        // Here y still points up, so the baseline is subtracted: top 500, baseline 16 and glyph
        // top 12 give 496. place() turns and flips the corners afterwards, about the item's pivot,
        // so the text rotates as one piece.
        const float y0 = top - std::round(line.baseline) + static_cast<float>(glyph->top);  // glyph top, y up
        const float x1 = x0 + static_cast<float>(glyph->rect.width), y1 = y0 - static_cast<float>(glyph->rect.height);
        const Rect uv = Normalised(glyph->rect, atlas.Width(), atlas.Height());
        Quad({{place(item, {x0, y0}), place(item, {x1, y0}), place(item, {x1, y1}), place(item, {x0, y1})}},
             {{Vec2{uv.x, uv.y}, Vec2{uv.xMax(), uv.y}, Vec2{uv.xMax(), uv.yMax()}, Vec2{uv.x, uv.yMax()}}},
             colors[g.span], &atlas);
      }
    }
  }
}

}  // namespace platform
