// Controls in explicit rectangles: labels, boxes, buttons, toggles, text fields, sliders and
// textures.
#include <algorithm>

#include "engine/gui/gui.h"
#include "engine/gui/gui_state.h"
#include "engine/text/utf8.h"

namespace engine {

using gui_detail::GuiState;

namespace {

// Takes the id on each pass but draws only on a repaint pass; the three false flags stand for
// hovered, held and on, since these controls read no input.
void Plain(GuiState& s, GuiControlKind kind, const GuiRect& rect, std::string_view text, const GuiStyle& style) {
  const GuiId id = s.NextPlainId(kind, text);
  if (s.repaintPass) s.Draw(kind, id, rect, text, style, false, false, false);
}

// The caret may sit only between whole characters, however the text changed since.
std::size_t SnapToCharacter(std::string_view text, std::size_t at) {
  // Any position past the end becomes the end, including the npos that TextField stores when it
  // gains the keyboard.
  if (at >= text.size()) return text.size();
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    utf8::Next(text, next);
    // Stops at the last character start not beyond `at`: in "aé" (one byte, then two) at = 2 gives
    // 1, because the next boundary is 3.
    if (next > at) break;
    pos = next;
  }
  return pos;
}

// Applies the current key event at the shared byte offset s.cursor. Returns true only when the
// text changed, so moving the caret returns false.
bool Edit(GuiState& s, std::string& text, int maxLength) {
  std::size_t& cur = s.cursor;
  // The cursor outlives the call while the string belongs to the caller, who may have shortened or
  // replaced it; insert and erase below need an offset inside the text and on a character
  // boundary.
  cur = SnapToCharacter(text, cur);
  const GuiEvent& e = s.event;
  if (e.character != 0) {
    // The limit is compared with utf8::Length, not with the byte size. A negative limit means
    // none, and a text already over it is left whole and merely refuses more characters.
    if (maxLength >= 0 && utf8::Length(text) >= static_cast<std::size_t>(maxLength)) return false;
    std::string encoded;
    utf8::Append(encoded, e.character);
    text.insert(cur, encoded);
    cur += encoded.size();
    return true;
  }
  switch (e.key) {
    case Key::Backspace: {
      if (cur == 0) return false;
      // For "aé" with the caret at 3 the boundary is 1, so two bytes go and the caret lands on 1.
      const std::size_t previous = utf8::PreviousBoundary(text, cur);
      text.erase(previous, cur - previous);
      cur = previous;
      return true;
    }
    case Key::Delete: {
      if (cur >= text.size()) return false;
      std::size_t next = cur;
      utf8::Next(text, next);
      // The caret keeps its offset, as the text behind the erased character moves up to it.
      text.erase(cur, next - cur);
      return true;
    }
    case Key::LeftArrow: cur = utf8::PreviousBoundary(text, cur); return false;
    case Key::RightArrow:
      if (cur < text.size()) utf8::Next(text, cur);
      return false;
    case Key::Home: cur = 0; return false;
    case Key::End: cur = text.size(); return false;
    default: return false;
  }
}

}  // namespace

void Gui::Label(const GuiRect& rect, std::string_view text) {
  s_->Enter();
  Plain(*s_, GuiControlKind::Label, rect, text, s_->Skin().label);
}
void Gui::Label(const GuiRect& rect, std::string_view text, const GuiStyle& style) {
  s_->Enter();
  Plain(*s_, GuiControlKind::Label, rect, text, style);
}
void Gui::Box(const GuiRect& rect, std::string_view text) {
  s_->Enter();
  Plain(*s_, GuiControlKind::Box, rect, text, s_->Skin().box);
}
void Gui::Box(const GuiRect& rect, std::string_view text, const GuiStyle& style) {
  s_->Enter();
  Plain(*s_, GuiControlKind::Box, rect, text, style);
}

bool Gui::Button(const GuiRect& rect, std::string_view text) {
  // Enter comes before the skin is read, and the overload calls it again, so it has to bear two
  // calls for one control.
  s_->Enter();
  return Button(rect, text, s_->Skin().button);
}

bool Gui::Button(const GuiRect& rect, std::string_view text, const GuiStyle& style) {
  GuiState& s = *s_;
  s.Enter();
  // The id is taken on every pass, before anything can return: equal labels are told apart by
  // their order, so skipping one call would shift the ids of those after it.
  const GuiId id = s.NextId(GuiControlKind::Button, text);
  const Rect screen = s.ToScreen(rect);
  // Press runs before the draw, so the command shows s.hot as Press leaves it. Input is tested
  // against the screen rectangle, while Draw gets the caller's own.
  const bool clicked = s.Press(id, screen);
  if (s.repaintPass) s.Draw(GuiControlKind::Button, id, rect, text, style, s.Hovered(screen, id), s.hot == id, false);
  return clicked;
}

bool Gui::RepeatButton(const GuiRect& rect, std::string_view text) {
  s_->Enter();
  return RepeatButton(rect, text, s_->Skin().button);
}

bool Gui::RepeatButton(const GuiRect& rect, std::string_view text, const GuiStyle& style) {
  GuiState& s = *s_;
  s.Enter();
  const GuiId id = s.NextId(GuiControlKind::RepeatButton, text);
  const Rect screen = s.ToScreen(rect);
  s.Press(id, screen);
  // The result of Press is dropped and the answer comes from repaint passes alone, so a held
  // button reports true once per repaint, not once per input event.
  if (!s.repaintPass) return false;
  // Being hot is not enough: while the pointer is off the button the result is false.
  const bool held = s.hot == id && s.enabled && s.Reaches(screen, s.pointer);
  s.Draw(GuiControlKind::RepeatButton, id, rect, text, style, s.Hovered(screen, id), s.hot == id, false);
  return held;
}

bool Gui::Toggle(const GuiRect& rect, bool value, std::string_view text) {
  s_->Enter();
  return Toggle(rect, value, text, s_->Skin().toggle);
}

bool Gui::Toggle(const GuiRect& rect, bool value, std::string_view text, const GuiStyle& style) {
  GuiState& s = *s_;
  s.Enter();
  const GuiId id = s.NextId(GuiControlKind::Toggle, text);
  const Rect screen = s.ToScreen(rect);
  // The new state lives only in the return value, which the caller must store and pass in next
  // time. Flipping before the draw shows it at once.
  if (s.Press(id, screen)) value = !value;
  if (s.repaintPass) s.Draw(GuiControlKind::Toggle, id, rect, text, style, s.Hovered(screen, id), s.hot == id, value);
  return value;
}

bool Gui::TextField(const GuiRect& rect, std::string& text, int maxLength) {
  s_->Enter();
  return TextField(rect, text, maxLength, s_->Skin().textField);
}

bool Gui::TextField(const GuiRect& rect, std::string& text, int maxLength, const GuiStyle& style) {
  GuiState& s = *s_;
  s.Enter();
  // Its text is what it edits, not what it is: a field is known by its name or its order.
  const GuiId id = s.NextId(GuiControlKind::TextField, {});
  const Rect screen = s.ToScreen(rect);
  bool changed = false;
  if (s.event.type == GuiEventType::PointerDown && s.enabled && s.Reaches(screen, s.event.position)) {
    // Only a field that gains the keyboard resets the caret, and npos later snaps to the end of
    // its text; a click in the field already being edited leaves the caret alone.
    if (s.keyboard != id) s.cursor = std::string::npos;
    s.keyboard = id;
    // keyboardName must match the field that now has the keyboard, so the old name goes first and
    // a new one is set only if the latest named id is this field's.
    s.keyboardName.clear();
    if (!s.names.empty() && s.names.back().second == id) s.keyboardName = s.names.back().first;
    s.hasPendingFocus = false;
    s.Use();
  } else if (s.event.type == GuiEventType::KeyDown && s.keyboard == id && s.enabled) {
    changed = Edit(s, text, maxLength);
    // The key is used even when Edit changed nothing, as with arrows or a full field.
    s.Use();
  }
  if (s.repaintPass) {
    GuiDrawCommand& c = s.Draw(GuiControlKind::TextField, id, rect, text, style, s.Hovered(screen, id), false, false);
    // Snapped again because the text may have changed since the last edit and the cursor may still
    // be npos; only the command gets the result.
    if (c.focused) c.cursor = static_cast<int>(SnapToCharacter(text, s.cursor));
  }
  return changed;
}

float Gui::HorizontalSlider(const GuiRect& rect, float value, float left, float right) {
  s_->Enter();
  return HorizontalSlider(rect, value, left, right, s_->Skin().horizontalSlider, s_->Skin().horizontalSliderThumb);
}

float Gui::HorizontalSlider(const GuiRect& rect, float value, float left, float right, const GuiStyle& slider,
                            const GuiStyle& thumb) {
  GuiState& s = *s_;
  s.Enter();
  const GuiId id = s.NextId(GuiControlKind::Slider, {});
  const Rect screen = s.ToScreen(rect);
  // The thumb is never wider than the slider, which keeps the track from going negative; without a
  // fixed width it is as wide as the slider is high.
  const float thumbW = std::min(rect.width, thumb.fixedWidth > 0 ? thumb.fixedWidth : rect.height);
  const float thumbH = thumb.fixedHeight > 0 ? thumb.fixedHeight : rect.height;
  const float track = rect.width - thumbW;
  const auto valueAt = [&](float px) {
    // Half a thumb is taken off so that the thumb centres on the pointer. With width 100 and thumb
    // 20 the track is 80, and a pointer 50 in gives (50 - 10) / 80 = 0.5. An empty track gives
    // `left`.
    const float t = track > 0 ? std::clamp((px - screen.x - thumbW * 0.5f) / track, 0.0f, 1.0f) : 0.0f;
    return left + (right - left) * t;
  };
  const GuiEvent& e = s.event;
  switch (e.type) {
    case GuiEventType::PointerDown:
      if (s.enabled && s.Reaches(screen, e.position)) {
        s.hot = id;
        // Remembered so that drags and releases of another pointer do not move or free this
        // slider.
        s.hotPointer = e.pointerId;
        value = valueAt(e.position.x);
        s.Use();
      }
      break;
    case GuiEventType::PointerDrag:
      // No test against the rectangle here: a drag goes on outside the slider until its pointer is
      // released.
      if (s.hot == id && e.pointerId == s.hotPointer) {
        value = valueAt(e.position.x);
        s.Use();
      }
      break;
    case GuiEventType::PointerUp:
      if (s.hot == id && e.pointerId == s.hotPointer) {
        s.hot = 0;
        s.Use();
      }
      break;
    default: break;
  }
  // Runs on every pass, so an out-of-range value comes back clamped without any input. `left` may
  // be the larger end, hence the min and max: std::clamp needs its bounds in order.
  value = std::clamp(value, std::min(left, right), std::max(left, right));
  if (s.repaintPass) {
    const bool hovered = s.Hovered(screen, id);
    s.Draw(GuiControlKind::Slider, id, rect, {}, slider, hovered, s.hot == id, false);
    // Equal ends would divide by zero, so the thumb then rests at the start.
    const float t = right != left ? (value - left) / (right - left) : 0.0f;
    const GuiRect thumbRect{rect.x + t * track, rect.y + (rect.height - thumbH) * 0.5f, thumbW, thumbH};
    s.Draw(GuiControlKind::SliderThumb, id, thumbRect, {}, thumb, hovered, s.hot == id, false);
  }
  return value;
}

void Gui::DrawTexture(const GuiRect& rect, std::string_view texture) {
  GuiState& s = *s_;
  s.Enter();
  const GuiId id = s.NextPlainId(GuiControlKind::Texture, texture);
  if (!s.repaintPass) return;
  GuiDrawCommand& c = s.Draw(GuiControlKind::Texture, id, rect, {}, s.emptyStyle, false, false, false);
  c.texture.assign(texture);
}

}  // namespace engine
