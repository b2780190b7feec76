#pragma once
// Turns the immediate-mode GUI's draw list and the canvas's into one UiMesh: backgrounds
// nine-sliced from the image atlas by the style's border, text laid out by the engine's own
// layout and drawn from a glyph atlas per font and size, the text field's caret, all clipped to
// each command's clip rectangle.
#include <memory>
#include <span>
#include <vector>

#include "platform/gles/ui_mesh.h"

namespace engine {
class Fonts;
class Font;
struct GuiDrawCommand;
struct CanvasDrawItem;
struct Color;
struct Rect;
}  // namespace engine

namespace platform {

class ImageAtlas;
struct PixelRect;

class UiMeshBuilder {
 public:
  UiMeshBuilder(engine::Fonts& fonts, ImageAtlas& images);
  ~UiMeshBuilder();

  void Begin() { mesh_.Clear(); }
  void AddGui(std::span<const engine::GuiDrawCommand> commands);
  // Canvas rectangles count from the bottom-left of a `renderHeight` tall screen.
  void AddCanvas(std::span<const engine::CanvasDrawItem> items, int renderHeight);
  const UiMesh& Mesh() const { return mesh_; }

  GlyphAtlas& Glyphs(const engine::Font& font, int size);
  const std::vector<std::unique_ptr<GlyphAtlas>>& GlyphAtlases() const { return glyphAtlases_; }

 private:
  struct Corners;
  void Quad(const Corners& at, const Corners& uv, engine::Color color, GlyphAtlas* glyphs);
  void ClippedQuad(const engine::Rect& at, const engine::Rect& uv, engine::Color color, GlyphAtlas* glyphs,
                   const engine::Rect& clip);
  void Background(const engine::GuiDrawCommand& c);
  void GuiText(const engine::GuiDrawCommand& c);

  engine::Fonts& fonts_;
  ImageAtlas& images_;
  std::vector<std::unique_ptr<GlyphAtlas>> glyphAtlases_;
  UiMesh mesh_;
};

}  // namespace platform
