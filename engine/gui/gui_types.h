#pragma once
// Values that pass through the GUI's interface: rectangles, layout options, events and the draw
// list. GUI rectangles are pixels from the top-left corner of the screen (or of the enclosing
// window, group or scroll view), y down.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "engine/core/input.h"
#include "engine/gui/gui_style.h"
#include "engine/math/types.h"

namespace engine {

// A control's identity: a hash of what it is within the scopes it is drawn in (see Gui::PushId);
// 0 names no control.
using GuiId = std::uint32_t;

// A rectangle that accepts whole or fractional numbers, so `{cx - 125, cy - 60, 250, 50}` works
// with integer screen halves.
struct GuiRect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr GuiRect() = default;
  template <class X, class Y, class W, class H>
  requires(std::is_arithmetic_v<X>&& std::is_arithmetic_v<Y>&& std::is_arithmetic_v<W>&&
               std::is_arithmetic_v<H>) constexpr GuiRect(X x_, Y y_, W w_, H h_)
      : x(static_cast<float>(x_)),
        y(static_cast<float>(y_)),
        width(static_cast<float>(w_)),
        height(static_cast<float>(h_)) {}
  constexpr GuiRect(const Rect& r) : x(r.x), y(r.y), width(r.width), height(r.height) {}  // NOLINT: same thing
  constexpr operator Rect() const { return {x, y, width, height}; }  // NOLINT
};

// Options of an automatically laid out control or group.
struct GuiLayoutOption {
  enum class Kind : std::uint8_t { Width, Height, MinWidth, MaxWidth, MinHeight, MaxHeight, ExpandWidth, ExpandHeight };
  Kind kind;
  float value;
};
using GuiOptions = std::initializer_list<GuiLayoutOption>;

namespace layout {
constexpr GuiLayoutOption Width(float w) { return {GuiLayoutOption::Kind::Width, w}; }
constexpr GuiLayoutOption Height(float h) { return {GuiLayoutOption::Kind::Height, h}; }
constexpr GuiLayoutOption MinWidth(float w) { return {GuiLayoutOption::Kind::MinWidth, w}; }
constexpr GuiLayoutOption MaxWidth(float w) { return {GuiLayoutOption::Kind::MaxWidth, w}; }
constexpr GuiLayoutOption MinHeight(float h) { return {GuiLayoutOption::Kind::MinHeight, h}; }
constexpr GuiLayoutOption MaxHeight(float h) { return {GuiLayoutOption::Kind::MaxHeight, h}; }
constexpr GuiLayoutOption ExpandWidth(bool e) { return {GuiLayoutOption::Kind::ExpandWidth, e ? 1.0f : 0.0f}; }
constexpr GuiLayoutOption ExpandHeight(bool e) { return {GuiLayoutOption::Kind::ExpandHeight, e ? 1.0f : 0.0f}; }
}  // namespace layout

// Each frame runs one pass per event (each after a layout pass) and ends with a layout pass and
// a repaint pass.
enum class GuiEventType : std::uint8_t { Layout, Repaint, PointerDown, PointerUp, PointerDrag, KeyDown, Used };

struct GuiEvent {
  GuiEventType type = GuiEventType::Layout;
  Vec2 position{0, 0};  // screen pixels from the top-left
  int pointerId = -1;  // the finger, or -1 for the mouse
  bool canceled = false;  // a touch the system took away: releases without a click
  Key key = Key::None;  // KeyDown: an editing key, or None with a typed character
  char32_t character = 0;
};

enum class GuiControlKind : std::uint8_t {
  Label,
  Box,
  Button,
  RepeatButton,
  Toggle,
  TextField,
  Slider,
  SliderThumb,
  Scrollbar,
  ScrollbarThumb,
  ScrollView,
  Window,
  Texture,
  Group,
};
const char* ToString(GuiControlKind kind);

// One drawn control of the frame, in drawing order (later ones on top).
struct GuiDrawCommand {
  GuiControlKind kind = GuiControlKind::Label;
  GuiId controlId = 0;  // 0 for a plain control (label, box, texture, group) that was not named
  int windowId = -1;  // the enclosing window's identifier; -1 outside windows
  int depth = 0;
  Rect rect;  // screen pixels from the top-left
  Rect clip;  // what of it may be seen
  std::string text;  // the label, title or field text
  std::string name;  // the name SetNextControlName gave it; empty for an unnamed control
  std::string style;  // the style's name
  std::string texture;  // the background of the state drawn, or the drawn texture
  Color tint{1, 1, 1, 1};  // the GUI colour in effect
  Color textColor{0, 0, 0, 1};  // the state's text colour × colour × content colour
  Color backgroundColor{1, 1, 1, 1};  // colour × background colour
  std::string font;  // family
  int fontSize = 0;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  Rect contentRect;  // where the text goes: the rectangle less padding, moved by the content offset
  RectOffset border;
  bool wordWrap = false;
  bool clipText = false;
  bool enabled = true;
  bool hovered = false;
  bool active = false;  // held down by the pointer
  bool focused = false;  // has the keyboard
  bool on = false;  // a toggle that is on
  int cursor = -1;  // focused text field: byte offset of the caret
};

}  // namespace engine
