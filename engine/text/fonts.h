#pragma once
// The font faces of one engine instance.
//
// A family's faces are files in the font directory, which the engine's platform names:
// <family>.ttf, <family>-Bold.ttf, <family>-Oblique.ttf and <family>-BoldOblique.ttf. A styled face that is missing
// falls back to the family's regular face; a regular face that cannot be loaded is reported once as an error in the
// engine's log and replaced by the fixed-advance fallback of engine/text/font.h, so text always measures and nothing
// crashes.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/module.h"
#include "engine/text/text_types.h"

namespace engine {

class Engine;
class Font;

class Fonts : public Module {
 public:
  static constexpr ModuleStage kStage = ModuleStage::Text;
  static constexpr std::string_view kDefaultFamily = "DejaVuSans";

  // Faces come from the directory of the engine's platform.
  explicit Fonts(Engine& engine);
  ~Fonts() override;

  // Faces already handed out stay valid; faces asked for later come from the new directory.
  void SetDirectory(std::string directory);
  const std::string& Directory() const { return directory_; }

  // The face of `family` (empty: the default family) in `style`; never fails.
  const Font& Face(std::string_view family = {}, FontStyle style = FontStyle::Normal);
  const Font& Default() { return Face(); }

  // Adds a face from any file under a family and style; false (and an error line) when the file
  // cannot be used.
  bool Register(std::string family, FontStyle style, const std::string& path);

 private:
  struct Entry {
    std::string family;
    FontStyle style;
    const Font* font;
  };
  const Font* Find(std::string_view family, FontStyle style) const;
  const Font& Add(std::string family, FontStyle style, std::unique_ptr<Font> font);

  Engine& engine_;
  std::string directory_;  // empty: no face file is read
  std::vector<Entry> faces_;  // what each family and style resolves to now
  std::vector<std::unique_ptr<Font>> owned_;  // every face ever loaded: references stay valid
};

}  // namespace engine
