#pragma once
// How GUI controls look: styles (one per kind of control, or made by the game) and skins (a
// font and a full set of styles).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/types.h"
#include "engine/text/text_types.h"

namespace engine {

// Distances from the four edges of a rectangle, in pixels.
struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  constexpr RectOffset() = default;
  constexpr explicit RectOffset(float all) : left(all), right(all), top(all), bottom(all) {}
  constexpr RectOffset(float l, float r, float t, float b) : left(l), right(r), top(t), bottom(b) {}
  constexpr float Horizontal() const { return left + right; }
  constexpr float Vertical() const { return top + bottom; }
  constexpr Rect Shrink(const Rect& r) const {
    return {r.x + left, r.y + top, r.width - left - right, r.height - top - bottom};
  }
  constexpr bool operator==(const RectOffset&) const = default;
};

// What a style shows in one state: a background texture (by name, none when empty) and the
// text colour.
struct GuiStyleState {
  std::string background;
  Color textColor{0, 0, 0, 1};
};

enum class TextClipping : std::uint8_t { Overflow, Clip };

// A default-constructed style is the empty style: no background, black text, the skin's font
// at its default size, upper-left alignment, no padding or margins, and it stretches in width
// under automatic layout. A style copied from another keeps every setting, its name included.
struct GuiStyle {
  std::string name;
  std::string font;  // font family; empty: the skin's font
  int fontSize = 0;  // 0: the default size
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  GuiStyleState normal, hover, active, focused;
  GuiStyleState onNormal, onHover, onActive, onFocused;  // a toggle that is on
  RectOffset border;  // the background's unscaled edges (nine-slice)
  RectOffset padding;  // between the control's edge and its content
  RectOffset margin;  // around the control, under automatic layout
  Vec2 contentOffset{0, 0};
  bool wordWrap = false;
  TextClipping clipping = TextClipping::Overflow;
  float fixedWidth = 0;  // 0: sized by content or rectangle
  float fixedHeight = 0;
  bool stretchWidth = true;
  bool stretchHeight = false;

  GuiStyle() = default;
  explicit GuiStyle(std::string styleName) : name(std::move(styleName)) {}
};

// A font and the standard styles; the game may add its own styles by name.
struct GuiSkin {
  std::string name;
  std::string font;  // font family; empty: the default family
  GuiStyle box{"box"}, button{"button"}, toggle{"toggle"}, label{"label"}, textField{"textfield"}, textArea{"textarea"},
      window{"window"}, horizontalSlider{"horizontalslider"}, horizontalSliderThumb{"horizontalsliderthumb"},
      verticalSlider{"verticalslider"}, verticalSliderThumb{"verticalsliderthumb"},
      horizontalScrollbar{"horizontalscrollbar"}, horizontalScrollbarThumb{"horizontalscrollbarthumb"},
      verticalScrollbar{"verticalscrollbar"}, verticalScrollbarThumb{"verticalscrollbarthumb"},
      scrollView{"scrollview"};
  std::vector<GuiStyle> customStyles;

  // A standard or custom style by name, ignoring case; nullptr when there is none.
  const GuiStyle* Find(std::string_view styleName) const;

  // The engine's own look, built in code.
  static GuiSkin Default();
};

}  // namespace engine
