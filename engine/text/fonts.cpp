/*
 * Finds the face for a family and style, loading it from the font directory when first asked for.
 * faces_ is the lookup list and only borrows its fonts; owned_ keeps them alive. Face answers from
 * that list, then tries the file, then the regular style, and last the fallback, and it records
 * whatever it settles on.
 */
#include "engine/text/fonts.h"

#include "engine/core/engine.h"
#include "engine/text/font.h"

namespace engine {
namespace {

std::string_view FileSuffix(FontStyle style) {
  switch (style) {
    case FontStyle::Bold: return "-Bold";
    case FontStyle::Italic: return "-Oblique";
    case FontStyle::BoldAndItalic: return "-BoldOblique";
    case FontStyle::Normal: break;
  }
  return "";
}

}  // namespace

Fonts::Fonts(Engine& engine) : engine_(engine), directory_(engine.GetPlatform().fontDirectory) {}
Fonts::~Fonts() = default;

// Forgets the lookups, registered faces included, so Face searches the new directory. owned_ is
// kept, so references given out earlier stay valid.
void Fonts::SetDirectory(std::string directory) {
  faces_.clear();
  directory_ = std::move(directory);
}

const Font* Fonts::Find(std::string_view family, FontStyle style) const {
  for (const Entry& e : faces_)
    if (e.style == style && e.family == family) return e.font;
  return nullptr;
}

const Font& Fonts::Add(std::string family, FontStyle style, std::unique_ptr<Font> font) {
  owned_.push_back(std::move(font));
  faces_.push_back(Entry{std::move(family), style, owned_.back().get()});
  return *owned_.back();
}

// Because failures are recorded too, a missing family is tried and logged once, not at every call.
const Font& Fonts::Face(std::string_view family, FontStyle style) {
  if (family.empty()) family = kDefaultFamily;
  if (const Font* f = Find(family, style)) return *f;
  std::string error = "no font directory is given";
  if (!directory_.empty()) {
    // Family "Sans" in bold gives "<directory>/Sans-Bold.ttf"; the normal style has no suffix.
    const std::string path = directory_ + "/" + std::string(family) + std::string(FileSuffix(style)) + ".ttf";
    if (auto font = Font::Load(path, &error)) return Add(std::string(family), style, std::move(font));
  }
  if (style != FontStyle::Normal) {
    // A family without this style draws it with its regular face.
    const Font& regular = Face(family, FontStyle::Normal);
    faces_.push_back(Entry{std::string(family), style, &regular});
    return regular;
  }
  engine_.GetLog().Error("Font \"" + std::string(family) + "\" unavailable (" + error +
                         "); text is measured with the fixed-advance fallback");
  return Add(std::string(family), style, Font::Fallback(std::string(family)));
}

bool Fonts::Register(std::string family, FontStyle style, const std::string& path) {
  std::string error;
  auto font = Font::Load(path, &error);
  if (font == nullptr) {
    engine_.GetLog().Error("Font \"" + family + "\" not registered: " + error);
    return false;
  }
  // Runs only after a successful load, so a bad file leaves the current face in place. Without it,
  // Find would keep returning the older entry, which comes first.
  std::erase_if(faces_, [&](const Entry& e) { return e.family == family && e.style == style; });
  Add(std::move(family), style, std::move(font));
  return true;
}

}  // namespace engine
