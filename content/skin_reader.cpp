/*
 * Builds a GUI skin by laying the data's changes over the engine's default one, and makes the
 * sprites described beside them. ReadSkin takes the name and font, then the sprites, then the
 * styles; each style entry is matched to a style of the skin, which ReadStyle changes in place.
 * One DataReader carries the failure state through all of it, and any failure drops both skin and
 * sprites. The skin can be changed only during reading, as the result holds it as const.
 */
#include "content/skin_reader.h"

#include "content/data_reader.h"
#include "engine/core/data.h"

namespace content {
namespace {

// Applies to each side on its own. The error text in ReadSprite repeats the number, so the two
// must change together.
constexpr int kMaxSpriteSide = 1024;

// Compares with the `name` stored in each style, not with the member's name in the code. The
// pointer leads into `skin` and lives no longer than it. A style missing from this list can't be
// changed from data and is reported as unknown.
engine::GuiStyle* StyleByName(engine::GuiSkin& skin, std::string_view name) {
  engine::GuiStyle* styles[] = {&skin.box,
                                &skin.button,
                                &skin.toggle,
                                &skin.label,
                                &skin.textField,
                                &skin.textArea,
                                &skin.window,
                                &skin.horizontalSlider,
                                &skin.horizontalSliderThumb,
                                &skin.scrollView,
                                &skin.verticalScrollbar,
                                &skin.verticalScrollbarThumb,
                                &skin.horizontalScrollbar,
                                &skin.horizontalScrollbarThumb};
  for (engine::GuiStyle* s : styles)
    if (s->name == name) return s;
  return nullptr;
}

void ReadStyle(DataReader& r, const engine::Data& d, const std::string& path, engine::GuiStyle& style) {
  if (!r.ExpectTable(d, path,
                     {"fontSize", "textColor", "background", "hoverBackground", "activeBackground", "focusedBackground",
                      "padding"}))
    return;
  // The current value is the fallback here and for the backgrounds below, so a key left out keeps
  // the default skin's value. {"fontSize": 15} changes the size and nothing else.
  style.fontSize = r.Int(d, path, "fontSize", false, style.fontSize);
  if (r.Ok() && (style.fontSize < 0 || style.fontSize > 200))
    r.Fail(DataReader::Join(path, "fontSize"), "must be 0 to 200");
  if (d.Find("textColor") != nullptr) {
    const engine::Color c = r.Color(d, path, "textColor", true);
    // One colour serves all four states; only the backgrounds can differ from state to state.
    style.normal.textColor = style.hover.textColor = style.active.textColor = style.focused.textColor = c;
  }
  style.normal.background = r.String(d, path, "background", false, style.normal.background);
  style.hover.background = r.String(d, path, "hoverBackground", false, style.hover.background);
  style.active.background = r.String(d, path, "activeBackground", false, style.active.background);
  style.focused.background = r.String(d, path, "focusedBackground", false, style.focused.background);
  const engine::Data::List& padding = r.List(d, path, "padding", false);
  // An empty list counts the same as none and leaves the padding as it was.
  if (!padding.empty()) {
    bool ok = padding.size() == 4;
    // IsNumber comes first so that AsNumber is asked only of numbers. Once `ok` is false it stays
    // false: [4, 4, 2] fails by its count, [4, 4, 2, -1] by its last value.
    for (const engine::Data& p : padding) ok = ok && p.IsNumber() && p.AsNumber() >= 0 && p.AsNumber() <= 100;
    if (!ok) r.Fail(DataReader::Join(path, "padding"), "expected 4 numbers from 0 to 100");
    else
      style.padding =
          engine::RectOffset(static_cast<float>(padding[0].AsNumber()), static_cast<float>(padding[1].AsNumber()),
                             static_cast<float>(padding[2].AsNumber()), static_cast<float>(padding[3].AsNumber()));
  }
}

// Every empty result goes with an error in the reader, so ReadSkin can skip the sprite and let its
// loop end by itself.
std::optional<Sprite> ReadSprite(DataReader& r, const engine::Data& d, const std::string& path) {
  if (!r.ExpectTable(d, path, {"name", "kind", "size", "fill", "border", "radius", "face", "cross"}))
    return std::nullopt;
  const std::string name = r.String(d, path, "name", true);
  const std::string kind = r.String(d, path, "kind", true);
  const engine::Data::List& size = r.List(d, path, "size", true);
  if (!r.Ok()) return std::nullopt;
  // The count is tested first, because the tests after it index both elements.
  if (size.size() != 2 || !size[0].IsNumber() || !size[1].IsNumber() || size[0].AsNumber() < 1 ||
      size[1].AsNumber() < 1 || size[0].AsNumber() > kMaxSpriteSide || size[1].AsNumber() > kMaxSpriteSide) {
    r.Fail(DataReader::Join(path, "size"), "expected [width, height] from 1 to 1024");
    return std::nullopt;
  }
  // Fractions are cut off, so 32.9 becomes 32. As both sides are at least 1, neither can drop to
  // 0.
  const int w = static_cast<int>(size[0].AsNumber()), h = static_cast<int>(size[1].AsNumber());
  if (kind == "panel") {
    const engine::Color fill = r.Color(d, path, "fill", true);
    // Without a border colour the fill is used, so the edge does not stand out.
    const engine::Color border = r.Color(d, path, "border", false, fill);
    const int radius = r.Int(d, path, "radius", false, 0);
    if (!r.Ok()) return std::nullopt;
    return MakePanel(name, w, h, fill, border, radius);
  }
  if (kind == "close") {
    const engine::Color face = r.Color(d, path, "face", true);
    const engine::Color cross = r.Color(d, path, "cross", true);
    if (!r.Ok()) return std::nullopt;
    // MakeCloseIcon takes a single side length, so the two must agree. They are compared after the
    // cut to whole numbers: 25.2 by 25.9 counts as square.
    if (w != h) {
      r.Fail(DataReader::Join(path, "size"), "a close icon is square");
      return std::nullopt;
    }
    return MakeCloseIcon(name, w, face, cross);
  }
  r.Fail(DataReader::Join(path, "kind"), "expected \"panel\" or \"close\"");
  return std::nullopt;
}

}  // namespace

std::optional<SkinData> ReadSkin(const engine::Data& d, std::string_view what, std::string* error) {
  DataReader r{std::string(what)};
  // The skin gets its own copy of the defaults, so changes to its styles touch no other skin.
  auto skin = std::make_shared<engine::GuiSkin>(engine::GuiSkin::Default());
  SkinData out;
  if (r.ExpectTable(d, {}, {"name", "font", "sprites", "styles"})) {
    skin->name = r.String(d, {}, "name", true);
    if (r.Ok() && skin->name.empty()) r.Fail("name", "must not be empty");
    skin->font = r.String(d, {}, "font", false, skin->font);
    const engine::Data::List& sprites = r.List(d, {}, "sprites", false);
    // Sprites are made before any style is read. The names that styles use for backgrounds are not
    // compared with this list here.
    for (std::size_t i = 0; i < sprites.size() && r.Ok(); ++i)
      if (auto s = ReadSprite(r, sprites[i], DataReader::Index("sprites", i))) out.sprites.push_back(std::move(*s));
    if (const engine::Data* styles = d.Find("styles"); styles != nullptr && r.Ok()) {
      if (!styles->IsTable()) r.Fail("styles", "expected an object");
      else
        for (const auto& [name, style] : styles->AsTable()) {
          // Points into the skin being built, so ReadStyle's changes land there without a copy
          // back.
          engine::GuiStyle* target = StyleByName(*skin, name);
          if (target == nullptr) {
            r.Fail(DataReader::Join("styles", name), "no such style in a skin");
            break;
          }
          ReadStyle(r, style, DataReader::Join("styles", name), *target);
          if (!r.Ok()) break;
        }
    }
  }
  if (!r.Ok()) {
    if (error != nullptr) *error = r.Error();
    return std::nullopt;
  }
  out.skin = std::move(skin);
  return out;
}

}  // namespace content
