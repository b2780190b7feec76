#pragma once
// A text element. With rich text on, the colour, bold, italic and size tags of
// engine/text/rich_text.h shape its runs; with it off, or for tags that do not pair up, the text
// shows as typed.
#include <string>

#include "engine/canvas/graphic.h"
#include "engine/core/component.h"
#include "engine/text/rich_text.h"
#include "engine/text/text_types.h"

namespace engine {

enum class HorizontalWrapMode : std::uint8_t { Wrap, Overflow };
enum class VerticalWrapMode : std::uint8_t { Truncate, Overflow };

class Text : public Behaviour<Text>, public Graphic {
 public:
  Text();

  std::string text;
  std::string font;  // font family; empty: the default family
  int fontSize = kDefaultFontSize;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1;

  // The styled runs of the text as it shows.
  RichText Runs() const { return ParseRichText(text, color, richText); }

  void Awake() override;
  void Reflect(Reflector& r) override;
  static constexpr std::string_view kTypeName = "Text";
  std::string_view TypeName() const override { return kTypeName; }
};

}  // namespace engine
