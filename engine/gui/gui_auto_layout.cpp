// Automatically laid-out controls and groups: the layout pass records what they need, the
// passes after it draw them where the layout put them.
#include <algorithm>

#include "engine/gui/gui.h"
#include "engine/gui/gui_state.h"

namespace engine {

using gui_detail::Frame;
using gui_detail::GuiState;
using gui_detail::LayoutEntry;
using gui_detail::LayoutKind;
using gui_detail::LeafNeeds;

namespace {

// Opens the whole screen as root when none is open, so laid-out calls made outside any area or
// window still have something to be placed in.
void EnsureRoot(GuiState& s) {
  if (!s.layout.HasOpenRoot()) s.layout.Root(s.screen, true);
}

// The rectangle the layout gives a control; in the layout pass a placeholder.
Rect Place(GuiState& s, const GuiStyle& style, GuiOptions options, const LeafNeeds& needs) {
  EnsureRoot(s);
  // Runs in every pass: the layout pass takes the needs from it, and later passes take the
  // finished rectangle. The entry can be null, which the last line turns into an empty rectangle,
  // so the control is still called but covers nothing.
  const LayoutEntry* e = s.layout.Leaf(needs, style, options);
  if (s.layout.Recording()) return {0, 0, 1, 1};
  return e != nullptr ? e->rect : Rect{0, 0, 0, 0};
}

// Text is measured in the layout pass alone. Later passes hand over empty needs, because their
// rectangle comes from the entry already laid out.
Rect PlaceText(GuiState& s, const GuiStyle& style, std::string_view text, GuiOptions options) {
  return Place(s, style, options, s.layout.Recording() ? s.Needs(style, text) : LeafNeeds{});
}

// The id is taken in every pass, whether or not the group draws anything; a null style still makes
// a layout group, just one without a background.
void BeginLaidOutGroup(GuiState& s, LayoutKind kind, const GuiStyle* style, GuiOptions options) {
  EnsureRoot(s);
  const GuiId id = s.NextPlainId(GuiControlKind::Group, {});
  const LayoutEntry* e = s.layout.Group(kind, style, options);
  // Drawn at the begin rather than the end, so that the group's content, drawn later at the same
  // depth, lies on top of the background.
  if (s.repaintPass && style != nullptr && e != nullptr)
    s.Draw(GuiControlKind::Group, id, e->rect, {}, *style, false, false, false);
}

// A mismatch is reported only while the event is unused. Once a control has answered, the caller
// may well draw different groups for the rest of the pass.
void EndLaidOutGroup(GuiState& s, LayoutKind kind, const char* what) {
  if (!s.layout.End(kind) && !s.EventUsed()) s.ReportOnce(std::string(what) + " does not match the layout group open");
}

}  // namespace

// The laid-out overloads work in steps: this one picks the skin's style, the next one asks the
// layout for a rectangle, and the explicit-rectangle overload does the drawing and the input.
// Results such as a button's click come back unchanged along the same path.
void Gui::Label(std::string_view text, GuiOptions options) {
  s_->Enter();
  Label(text, s_->Skin().label, options);
}
void Gui::Label(std::string_view text, const GuiStyle& style, GuiOptions options) {
  s_->Enter();
  Label(PlaceText(*s_, style, text, options), text, style);
}
void Gui::Box(std::string_view text, GuiOptions options) {
  s_->Enter();
  Box(text, s_->Skin().box, options);
}
void Gui::Box(std::string_view text, const GuiStyle& style, GuiOptions options) {
  s_->Enter();
  Box(PlaceText(*s_, style, text, options), text, style);
}
bool Gui::Button(std::string_view text, GuiOptions options) {
  s_->Enter();
  return Button(text, s_->Skin().button, options);
}
bool Gui::Button(std::string_view text, const GuiStyle& style, GuiOptions options) {
  s_->Enter();
  return Button(PlaceText(*s_, style, text, options), text, style);
}
bool Gui::Toggle(bool value, std::string_view text, GuiOptions options) {
  s_->Enter();
  const GuiStyle& style = s_->Skin().toggle;
  return Toggle(PlaceText(*s_, style, text, options), value, text, style);
}
// The field is measured by the text it holds in the layout pass. A character typed in the event's
// own pass therefore affects the size only from the next layout pass on.
bool Gui::TextField(std::string& text, int maxLength, GuiOptions options) {
  s_->Enter();
  const GuiStyle& style = s_->Skin().textField;
  return TextField(PlaceText(*s_, style, text, options), text, maxLength, style);
}

// A slider has no text to measure, so its needs come from the fixed sizes of its two styles.
float Gui::HorizontalSlider(float value, float left, float right, GuiOptions options) {
  GuiState& s = *s_;
  s.Enter();
  const GuiStyle& slider = s.Skin().horizontalSlider;
  const GuiStyle& thumb = s.Skin().horizontalSliderThumb;
  LeafNeeds needs;
  const float thumbW = thumb.fixedWidth > 0 ? thumb.fixedWidth : 12;
  // Leaves room for at least two thumb widths, so that the thumb can move. With no fixed widths in
  // either style the thumb counts as 12 and the slider asks for 24.
  needs.width = std::max(slider.fixedWidth, 2 * thumbW);
  needs.height = std::max(slider.fixedHeight, thumb.fixedHeight);
  return HorizontalSlider(Place(s, slider, options, needs), value, left, right, slider, thumb);
}

void Gui::Space(float pixels) {
  s_->Enter();
  EnsureRoot(*s_);
  s_->layout.Space(pixels);
}

void Gui::FlexibleSpace() {
  s_->Enter();
  EnsureRoot(*s_);
  s_->layout.Flexible();
}

void Gui::BeginHorizontal(GuiOptions options) {
  s_->Enter();
  BeginLaidOutGroup(*s_, LayoutKind::Horizontal, nullptr, options);
}
void Gui::BeginHorizontal(const GuiStyle& style, GuiOptions options) {
  s_->Enter();
  BeginLaidOutGroup(*s_, LayoutKind::Horizontal, &style, options);
}
void Gui::EndHorizontal() {
  s_->Enter();
  EndLaidOutGroup(*s_, LayoutKind::Horizontal, "EndHorizontal");
}
void Gui::BeginVertical(GuiOptions options) {
  s_->Enter();
  BeginLaidOutGroup(*s_, LayoutKind::Vertical, nullptr, options);
}
void Gui::BeginVertical(const GuiStyle& style, GuiOptions options) {
  s_->Enter();
  BeginLaidOutGroup(*s_, LayoutKind::Vertical, &style, options);
}
void Gui::EndVertical() {
  s_->Enter();
  EndLaidOutGroup(*s_, LayoutKind::Vertical, "EndVertical");
}

// Passes the shared empty style itself, not a copy, because the overload below recognises it by
// address.
void Gui::BeginArea(const GuiRect& rect) {
  s_->Enter();
  BeginArea(rect, s_->emptyStyle);
}

void Gui::BeginArea(const GuiRect& rect, const GuiStyle& style) {
  GuiState& s = *s_;
  s.Enter();
  const GuiId id = s.NextPlainId(GuiControlKind::Group, {});
  // Must come before the origin moves, since `rect` is in the enclosing coordinates. The test
  // compares addresses, so another style that merely looks empty is still drawn.
  if (s.repaintPass && &style != &s.emptyStyle) s.Draw(GuiControlKind::Group, id, rect, {}, style, false, false, false);
  const Rect screen = s.ToScreen(rect);
  // Keeps the outer origin and clip for EndArea to put back; both are overwritten next.
  s.frames.push_back(Frame{Frame::Kind::Area, s.origin, s.clip});
  s.origin = Vec2(screen.x, screen.y);
  // Clips to the overlap with the outer clip. If that spans x 0 to 100, an area from 80 to 150
  // keeps 80 to 100, while one from 120 to 150 would get 100 - 120 = -20 and is held at width 0.
  const float x0 = std::max(s.clip.x, screen.x), y0 = std::max(s.clip.y, screen.y);
  s.clip = {x0, y0, std::max(0.0f, std::min(s.clip.xMax(), screen.xMax()) - x0),
            std::max(0.0f, std::min(s.clip.yMax(), screen.yMax()) - y0)};
  // The origin is now the area's corner, so the root starts at (0, 0) and not at the rectangle's
  // own position, less the style's padding.
  s.layout.Root(style.padding.Shrink({0, 0, rect.width, rect.height}), false);
}

void Gui::EndArea() {
  GuiState& s = *s_;
  s.Enter();
  // Checks before changing anything. A group or scroll view still open inside the area is on top
  // of the stack and also ends up here, leaving the area open.
  if (s.frames.empty() || s.frames.back().kind != Frame::Kind::Area) {
    s.ReportOnce("EndArea without its begin");
    return;
  }
  // Groups left open are reported, but the area is closed all the same, so the origin and clip of
  // the surroundings come back.
  if (s.layout.CloseRoot() > 0) s.ReportOnce("a layout group was left open in an area");
  s.origin = s.frames.back().origin;
  s.clip = s.frames.back().clip;
  s.frames.pop_back();
}

Rect Gui::GetLastRect() const { return s_->layout.LastRect(); }

}  // namespace engine
