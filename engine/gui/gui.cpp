/*
 * Runs an immediate-mode GUI, where the same drawing callbacks run several times a frame.
 * RunGuiPasses collects the input as events and gives each a layout pass and then a pass of its
 * own, in which a control may take it; a last layout and a repaint pass produce the draw list.
 * GuiState carries what the passes share: the hot control, the keyboard focus, id scopes, windows
 * and layout. Controls are recognised by id, so ids must come out the same from pass to pass.
 * State setters call Enter first, which notices when another component has begun to draw.
 */
#include "engine/gui/gui.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/gui/gui_state.h"
#include "engine/text/font.h"
#include "engine/text/fonts.h"
#include "engine/text/text_layout.h"
#include "engine/text/utf8.h"

namespace engine {

const char* ToString(GuiControlKind kind) {
  switch (kind) {
    case GuiControlKind::Label: return "Label";
    case GuiControlKind::Box: return "Box";
    case GuiControlKind::Button: return "Button";
    case GuiControlKind::RepeatButton: return "RepeatButton";
    case GuiControlKind::Toggle: return "Toggle";
    case GuiControlKind::TextField: return "TextField";
    case GuiControlKind::Slider: return "Slider";
    case GuiControlKind::SliderThumb: return "SliderThumb";
    case GuiControlKind::Scrollbar: return "Scrollbar";
    case GuiControlKind::ScrollbarThumb: return "ScrollbarThumb";
    case GuiControlKind::ScrollView: return "ScrollView";
    case GuiControlKind::Window: return "Window";
    case GuiControlKind::Texture: return "Texture";
    case GuiControlKind::Group: return "Group";
  }
  return "?";
}

namespace gui_detail {

GuiState::GuiState(Engine& e)
    : engine(e),
      fonts(&e.Get<Fonts>()),
      defaultSkin(std::make_shared<const GuiSkin>(GuiSkin::Default())),
      skin(defaultSkin) {
  EnterIdle();
}

// The state between frames. With the event already Used and both pass flags off, a control called
// outside a pass finds no input, and Press does nothing.
void GuiState::EnterIdle() {
  event = GuiEvent{};
  event.type = GuiEventType::Used;
  layoutPass = repaintPass = false;
  frames.clear();
  inWindow = false;
  ResetScopes();
  layout.BeginIdle();
}

void GuiState::ResetDrawingState() {
  color = contentColor = backgroundColor = Color::White();
  enabled = true;
  depth = 0;
  skin = defaultSkin;
}

void GuiState::BeginPass(const GuiEvent& e) {
  event = e;
  // Kept apart from event.type, which becomes Used as soon as a control takes the event, while the
  // pass remains of the same kind until EndPass.
  layoutPass = e.type == GuiEventType::Layout;
  if (layoutPass) ++layoutPasses;
  repaintPass = e.type == GuiEventType::Repaint;
  ResetDrawingState();
  const Display& display = engine.GetDisplay();
  screen = {0, 0, static_cast<float>(display.Width()), static_cast<float>(display.Height())};
  origin = {0, 0};
  clip = screen;
  order = 0;
  nextName.clear();
  frames.clear();
  inWindow = false;
  windows.clear();
  names.clear();
  // Cleared before ResetScopes, which hashes it, and so that the first component to call counts as
  // new in Enter.
  caller = {};
  ResetScopes();
  occurrences.Clear();
  layout.BeginPass(layoutPass);
  if (repaintPass) used = 0;
}

void GuiState::Enter() {
  const SlotId current = engine.GuiCaller();
  if (current == caller) return;
  // Another component's GUI callback has begun: what the last one left open ends with it, and
  // the drawing state starts afresh.
  if (!frames.empty()) {
    ReportOnce("a group, area, window or scroll view was begun and not ended");
    frames.clear();
    origin = {0, 0};
    clip = screen;
    inWindow = false;
  }
  if (layout.FinishPass() > 0) ReportOnce("a layout group, area or scroll view was begun and not ended");
  if (scopes.size() > 1) ReportOnce("PushId without its PopId");
  caller = current;
  ResetScopes();
  ResetDrawingState();
}

void GuiState::ResetScopes() {
  // Hashes the component's slot index in the upper 32 bits and its generation below, so equal
  // labels in two components get different ids. PopId must leave this base scope in place.
  scopes.assign(1, HashId((static_cast<std::uint64_t>(caller.index) << 32) | caller.generation, 0));
  scopeFloor = 1;
}

// Hashes the scope with the kind and label, or with the name if one is set. An unnamed control
// whose label changes therefore becomes a different control.
GuiId GuiState::NextId(GuiControlKind kind, std::string_view label) {
  ++order;
  // A named control is the same control whatever it shows; others are what they show.
  // The kind (or "named") salts the scope's seed.
  const GuiId salt = (nextName.empty() ? static_cast<GuiId>(kind) + 1 : 0xFFFFu) * 0x9E3779B9u;
  const GuiId base = HashId(nextName.empty() ? label : std::string_view(nextName), ScopeSeed() ^ salt);
  const std::uint32_t repeat = occurrences.Next(base);
  // Equal controls in one scope are told apart by their order: the first "OK" keeps base, the
  // second hashes repeat 1 into it, the third repeat 2.
  const GuiId id = repeat == 0 ? base : HashId(std::uint64_t{repeat}, base);
  if (!nextName.empty()) {
    names.emplace_back(std::move(nextName), id);
    // A moved-from string has no guaranteed content, so it is cleared to keep the name from
    // reaching the next control.
    nextName.clear();
    RegisterName(id);
  }
  return id;
}

void GuiState::RegisterName(GuiId id) {
  const std::string& name = names.back().first;
  // FocusControl may name a control that is not drawn yet in this pass; the request waits until
  // the name turns up here.
  if (hasPendingFocus && name == pendingFocus) {
    keyboard = id;
    keyboardName = name;
    hasPendingFocus = false;
    cursor = std::string::npos;
  } else if (!keyboardName.empty() && name == keyboardName) {
    keyboard = id;  // a named control keeps the keyboard even when the controls before it change
  }
}

bool GuiState::IsPointerEvent() const {
  return event.type == GuiEventType::PointerDown || event.type == GuiEventType::PointerUp ||
         event.type == GuiEventType::PointerDrag;
}

// Tells whether a window lies in front of the control at p. Lower depth is in front; at equal
// depth a control with order 3 is covered by a window with seq 7 but not by one with seq 2. The
// list comes from the last layout pass, because windows drawn later in this pass are not recorded
// yet.
bool GuiState::Covered(Vec2 p) const {
  const int ownDepth = inWindow ? window.depth : depth;
  const int ownSeq = inWindow ? window.seq : order;
  for (const WindowRecord& w : layoutWindows) {
    if (inWindow && w.gid == window.gid) continue;
    if (!w.screen.Contains(p)) continue;
    if (w.depth < ownDepth || (w.depth == ownDepth && w.seq > ownSeq)) return true;
  }
  return false;
}

bool GuiState::Reaches(const Rect& screenRect, Vec2 p) const {
  return screenRect.Contains(p) && clip.Contains(p) && !Covered(p);
}

bool GuiState::Hovered(const Rect& screenRect, GuiId id) const {
  // While one control is hot, no other hovers, so a drag across the GUI does not light up what it
  // passes.
  return enabled && (hot == 0 || hot == id) && Reaches(screenRect, pointer);
}

ViewMemory* GuiState::FindView(GuiId id) {
  for (ViewMemory& v : views)
    if (v.id == id) return &v;
  return nullptr;
}

ClipperMemory& GuiState::Clipper(GuiId id) {
  for (ClipperMemory& c : clippers)
    if (c.id == id) {
      // The stamp keeps the entry alive; ForgetUnseen erases those not asked for in the current
      // frame.
      c.frame = frameNumber;
      return c;
    }
  clippers.push_back({});
  clippers.back().id = id;
  clippers.back().frame = frameNumber;
  return clippers.back();
}

void GuiState::ReportOnce(const std::string& message) {
  // Passes repeat many times a frame, so a message is logged once. After 256 different ones new
  // messages are dropped, which bounds the list and its linear search.
  if (reported.size() >= 256 || std::find(reported.begin(), reported.end(), message) != reported.end()) return;
  reported.push_back(message);
  engine.GetLog().Error("GUI: " + message);
}

const Font& GuiState::FontFor(const GuiStyle& style) {
  return fonts->Face(style.font.empty() ? skin->font : style.font, style.fontStyle);
}

int GuiState::FontSizeFor(const GuiStyle& style) const { return EffectiveFontSize(style.fontSize); }

Vec2 GuiState::CalcSize(const GuiStyle& style, std::string_view text) {
  const Font& font = FontFor(style);
  const int size = FontSizeFor(style);
  const TextExtent extent = MeasureLines(font, size, text);
  Vec2 result(static_cast<float>(extent.width) + style.padding.Horizontal(),
              static_cast<float>(extent.lines * font.Line(size).lineHeight) + style.padding.Vertical());
  if (style.fixedWidth > 0) result.x = style.fixedWidth;
  if (style.fixedHeight > 0) result.y = style.fixedHeight;
  return result;
}

LeafNeeds GuiState::Needs(const GuiStyle& style, std::string_view text) {
  LeafNeeds needs;
  const Vec2 size = CalcSize(style, text);
  needs.width = size.x;
  needs.height = size.y;
  if (style.wordWrap && !text.empty()) {
    // The narrowest sensible width of wrapped text is its longest word.
    const Font& font = FontFor(style);
    const int fontSize = FontSizeFor(style);
    int longest = 0;
    std::size_t start = 0;
    // Runs once more when start equals the size, for the empty word after a trailing space; end +
    // 1 then ends the loop.
    while (start <= text.size()) {
      std::size_t end = text.find_first_of(" \n", start);
      if (end == std::string_view::npos) end = text.size();
      longest = std::max(longest, font.MeasureWidth(text.substr(start, end - start), fontSize));
      start = end + 1;
    }
    needs.minWidth = static_cast<float>(longest) + style.padding.Horizontal();
    needs.wrapFont = &font;
    needs.wrapSize = fontSize;
    needs.wrapText = text;
  }
  return needs;
}

namespace {

const GuiStyleState& StateOf(const GuiStyle& style, bool on, bool enabled, bool active, bool hovered, bool focused) {
  // The order is the priority: disabled beats active, active beats hover and hover beats focus. A
  // disabled control uses the normal look; Draw fades it.
  if (!enabled) return on ? style.onNormal : style.normal;
  if (active) return on ? style.onActive : style.active;
  if (hovered) return on ? style.onHover : style.hover;
  if (focused) return on ? style.onFocused : style.focused;
  return on ? style.onNormal : style.normal;
}

}  // namespace

GuiDrawCommand& GuiState::Draw(GuiControlKind kind, GuiId id, const Rect& local, std::string_view text,
                               const GuiStyle& style, bool hovered, bool active, bool on) {
  // The entries of two frames ago are reused, strings and all, so a steady GUI allocates nothing.
  if (used == commands.size()) commands.emplace_back();
  // The reference is good until the next Draw, which may grow the vector. As entries are reused, a
  // field not assigned below would keep a value from an older frame.
  GuiDrawCommand& c = commands[used++];
  const bool focused = keyboard == id && id != 0;
  const GuiStyleState& state = StateOf(style, on, enabled, active, hovered, focused);
  c.kind = kind;
  c.controlId = id;
  c.windowId = inWindow ? window.id : -1;
  c.depth = inWindow ? window.depth : depth;
  c.rect = ToScreen(local);
  c.clip = clip;
  c.text.assign(text);
  // The last registered name belongs to this control only if the ids match; Draw therefore has to
  // come before the next named control takes its id.
  if (id != 0 && !names.empty() && names.back().second == id) c.name.assign(names.back().first);
  else c.name.clear();
  c.style = style.name;
  c.texture = state.background;
  c.tint = color;
  c.textColor = state.textColor * color * contentColor;
  c.backgroundColor = color * backgroundColor;
  if (!enabled) {
    c.textColor.a *= 0.5f;
    c.backgroundColor.a *= 0.5f;
  }
  c.font = style.font.empty() ? skin->font : style.font;
  if (c.font.empty()) c.font = std::string(Fonts::kDefaultFamily);
  c.fontSize = FontSizeFor(style);
  c.fontStyle = style.fontStyle;
  c.alignment = style.alignment;
  Rect content = style.padding.Shrink(c.rect);
  content.x += style.contentOffset.x;
  content.y += style.contentOffset.y;
  c.contentRect = content;
  c.border = style.border;
  c.wordWrap = style.wordWrap;
  c.clipText = style.clipping == TextClipping::Clip;
  c.enabled = enabled;
  c.hovered = hovered;
  c.active = active;
  c.focused = focused;
  c.on = on;
  c.cursor = -1;
  return c;
}

// Follows one press from down to up: the press makes the control hot and records the pointer,
// drags of that pointer are consumed even outside the rectangle, and the release returns true only
// if it lands on the control again.
bool GuiState::Press(GuiId id, const Rect& screenRect) {
  switch (event.type) {
    case GuiEventType::PointerDown:
      if (enabled && Reaches(screenRect, event.position)) {
        hot = id;
        hotPointer = event.pointerId;
        Use();
      }
      return false;
    case GuiEventType::PointerDrag:
      if (hot == id && event.pointerId == hotPointer) Use();
      return false;
    case GuiEventType::PointerUp:
      if (hot != id || event.pointerId != hotPointer) return false;
      // Let go before the test below, so a canceled release or a control disabled meanwhile does
      // not leave it hot.
      hot = 0;
      Use();
      return enabled && !event.canceled && Reaches(screenRect, event.position);
    default: return false;
  }
}

}  // namespace gui_detail

using gui_detail::GuiState;
using gui_detail::HashId;

Gui::Gui(Engine& engine) : s_(std::make_unique<GuiState>(engine)) {}
Gui::~Gui() = default;

namespace {

constexpr std::size_t kMaxEventsPerFrame = 64;

// The frame's input as GUI events, in the order they happened as far as the latch tells.
void CollectEvents(GuiState& s) {
  s.events.clear();
  const Input& in = s.engine.GetInput();
  const float height = static_cast<float>(s.engine.GetDisplay().Height());
  // Input counts y from the bottom, the GUI from the top: at height 600, y 10 becomes 590.
  const auto topLeft = [height](Vec2 p) { return Vec2(p.x, height - p.y); };
  const auto pointerEvent = [&](GuiEventType type, Vec2 at, int id, bool canceled) {
    GuiEvent e;
    e.type = type;
    e.position = at;
    e.pointerId = id;
    e.canceled = canceled;
    s.events.push_back(e);
  };

  const Vec2 mouse = topLeft(in.PointerPosition());
  // A press and release within one frame yield both events, the press first.
  if (in.GetMouseButtonDown(0)) {
    pointerEvent(GuiEventType::PointerDown, mouse, -1, false);
  } else if (in.GetMouseButton(0) && mouse != s.lastMouse) {
    pointerEvent(GuiEventType::PointerDrag, mouse, -1, false);
  }
  if (in.GetMouseButtonUp(0)) pointerEvent(GuiEventType::PointerUp, mouse, -1, false);
  s.lastMouse = mouse;

  for (const Touch& t : in.Touches()) {
    const Vec2 at = topLeft(t.position);
    switch (t.phase) {
      case TouchPhase::Began: pointerEvent(GuiEventType::PointerDown, at, t.fingerId, false); break;
      case TouchPhase::Moved: pointerEvent(GuiEventType::PointerDrag, at, t.fingerId, false); break;
      case TouchPhase::Ended: pointerEvent(GuiEventType::PointerUp, at, t.fingerId, false); break;
      // Sent as a release so that the hot control lets go, but marked so that Press reports no
      // click.
      case TouchPhase::Canceled: pointerEvent(GuiEventType::PointerUp, at, t.fingerId, true); break;
      case TouchPhase::Stationary: break;
    }
  }
  // What hovers: a touch while there is one, else the mouse once it has shown itself (a mouse
  // that never moved is not at the corner of the screen).
  if (!s.mouseSeen && (in.PointerPosition() != Vec2(0, 0) || in.GetMouseButton(0) || in.GetMouseButtonUp(0)))
    s.mouseSeen = true;
  // Without a touch or a seen mouse the pointer is put far off the screen, where nothing hovers.
  s.pointer =
      !in.Touches().empty() ? topLeft(in.Touches().front().position) : (s.mouseSeen ? mouse : Vec2(-1e9f, -1e9f));

  for (Key key : {Key::Backspace, Key::Delete, Key::LeftArrow, Key::RightArrow, Key::Home, Key::End, Key::Return}) {
    if (!in.GetKeyDown(key)) continue;
    GuiEvent e;
    e.type = GuiEventType::KeyDown;
    e.key = key;
    s.events.push_back(e);
  }
  const std::string& typed = in.TextThisFrame();
  for (std::size_t pos = 0; pos < typed.size();) {
    const char32_t cp = utf8::Next(typed, pos);
    // Skips control characters and DEL; Backspace, Delete and Return arrive as keys from the loop
    // above.
    if (cp < 0x20 || cp == 0x7F) continue;
    GuiEvent e;
    e.type = GuiEventType::KeyDown;
    e.character = cp;
    s.events.push_back(e);
  }
  s.events.insert(s.events.end(), s.injected.begin(), s.injected.end());
  s.injected.clear();
  // Every event costs two passes over the whole GUI: a flood (a paste, a bot typing a book)
  // is spread over the frames that follow, in order, instead of stalling this one.
  if (!s.deferred.empty()) {
    s.events.insert(s.events.begin(), s.deferred.begin(), s.deferred.end());
    s.deferred.clear();
  }
  if (s.events.size() > kMaxEventsPerFrame) {
    // With 150 events, 64 run now and 86 wait; without new input the next frames take 64 and then
    // 22.
    s.deferred.assign(s.events.begin() + static_cast<std::ptrdiff_t>(kMaxEventsPerFrame), s.events.end());
    s.events.resize(kMaxEventsPerFrame);
  }
}

void EndPass(GuiState& s) {
  if (!s.frames.empty()) {
    s.ReportOnce("a group, area, window or scroll view was begun and not ended");
    s.frames.clear();
  }
  if (s.layout.FinishPass() > 0) s.ReportOnce("a layout group, area or scroll view was begun and not ended");
  if (s.scopes.size() > 1) s.ReportOnce("PushId without its PopId");
  // When an event was taken, its handler may have changed what is drawn after it, so a mismatch
  // then is expected and not reported.
  if (s.layout.Broken() && !s.EventUsed()) s.ReportOnce("the controls of a pass differ from those of its layout pass");
  if (s.layoutPass) {
    // The sizes gathered in this pass are worked out for the next one, and its complete window
    // list becomes the one Covered reads.
    s.layout.Compute();
    s.layoutWindows.swap(s.windows);
  }
}

void RunPass(GuiState& s, const GuiEvent& e, const std::function<void()>& drawAll) {
  s.BeginPass(e);
  drawAll();
  EndPass(s);
}

// What scroll views and clippers remember lasts while they are drawn: one frame without them
// forgets it.
void ForgetUnseen(GuiState& s) {
  const auto stale = [&s](const auto& m) { return m.frame != s.frameNumber; };
  s.views.erase(std::remove_if(s.views.begin(), s.views.end(), stale), s.views.end());
  s.clippers.erase(std::remove_if(s.clippers.begin(), s.clippers.end(), stale), s.clippers.end());
}

}  // namespace

// Three events cost 2 * 3 + 2 = 8 passes. Each event has a fresh layout before it because handling
// the one before may have changed what is drawn.
bool Gui::RunGuiPasses(const std::function<void()>& drawAll) {
  GuiState& s = *s_;
  ++s.frameNumber;
  CollectEvents(s);
  const GuiEvent layoutEvent{};
  for (std::size_t i = 0; i < s.events.size(); ++i) {
    const GuiEvent e = s.events[i];
    RunPass(s, layoutEvent, drawAll);
    RunPass(s, e, drawAll);
    if (s.event.type == GuiEventType::Used) continue;
    // Nothing took it: a press on empty space takes the keyboard away, and a release lets go of
    // a control that is no longer drawn.
    if (e.type == GuiEventType::PointerDown) {
      s.keyboard = 0;
      s.keyboardName.clear();
    } else if (e.type == GuiEventType::PointerUp && s.hot != 0 && e.pointerId == s.hotPointer) {
      s.hot = 0;
    }
  }
  RunPass(s, layoutEvent, drawAll);
  GuiEvent repaint;
  repaint.type = GuiEventType::Repaint;
  repaint.position = s.pointer;
  RunPass(s, repaint, drawAll);
  s.commands.resize(s.used);
  // Greater depth comes first in the list, so lower depth ends up on top when painted in order.
  // The stable sort keeps call order within a depth.
  const auto byDepth = [](const GuiDrawCommand& a, const GuiDrawCommand& b) { return a.depth > b.depth; };
  if (!std::is_sorted(s.commands.begin(), s.commands.end(), byDepth))
    std::stable_sort(s.commands.begin(), s.commands.end(), byDepth);
  // Swapped so that LastDrawList shows a whole frame, and the older buffer is reused by the next
  // repaint.
  s.lastFrame.swap(s.commands);
  ForgetUnseen(s);
  s.EnterIdle();
  return true;
}

const std::vector<GuiDrawCommand>& Gui::LastDrawList() const { return s_->lastFrame; }
const GuiEvent& Gui::CurrentEvent() const { return s_->event; }

Vec2 Gui::PointerPosition() const {
  const Vec2 p = s_->IsPointerEvent() ? s_->event.position : s_->pointer;
  return p - s_->origin;
}

void Gui::UseEvent() {
  s_->Enter();
  s_->Use();
}

// --- state ---

void Gui::SetSkin(std::shared_ptr<const GuiSkin> skin) {
  // Enter comes before the change in these setters: run later by the next call, it would reset the
  // new value along with the last component's state.
  s_->Enter();
  s_->skin = skin ? std::move(skin) : s_->defaultSkin;
}
const GuiSkin& Gui::Skin() const {
  s_->Enter();
  return *s_->skin;
}

const GuiStyle& Gui::Style(std::string_view name) {
  s_->Enter();
  if (const GuiStyle* style = s_->skin->Find(name)) return *style;
  s_->ReportOnce("no style \"" + std::string(name) + "\" in skin \"" + s_->skin->name + "\"");
  return s_->emptyStyle;
}

void Gui::SetColor(Color color) {
  s_->Enter();
  s_->color = color;
}
Color Gui::GetColor() const {
  s_->Enter();
  return s_->color;
}
void Gui::SetContentColor(Color color) {
  s_->Enter();
  s_->contentColor = color;
}
Color Gui::GetContentColor() const {
  s_->Enter();
  return s_->contentColor;
}
void Gui::SetBackgroundColor(Color color) {
  s_->Enter();
  s_->backgroundColor = color;
}
Color Gui::GetBackgroundColor() const {
  s_->Enter();
  return s_->backgroundColor;
}
void Gui::SetEnabled(bool enabled) {
  s_->Enter();
  s_->enabled = enabled;
}
bool Gui::Enabled() const {
  s_->Enter();
  return s_->enabled;
}
void Gui::SetDepth(int depth) {
  s_->Enter();
  s_->depth = depth;
}
int Gui::Depth() const {
  s_->Enter();
  return s_->depth;
}

// --- identity scopes ---

void Gui::PushId(std::string_view scope) {
  s_->Enter();
  // Each scope is hashed from the one around it, so the same label gets different ids under
  // PushId("a") and PushId("b").
  s_->scopes.push_back(HashId(scope, s_->ScopeSeed()));
}

void Gui::PushId(std::int64_t scope) {
  s_->Enter();
  s_->scopes.push_back(HashId(static_cast<std::uint64_t>(scope), s_->ScopeSeed()));
}

void Gui::PopId() {
  s_->Enter();
  if (s_->scopes.size() <= s_->scopeFloor) {
    s_->ReportOnce("PopId without its PushId");
    return;
  }
  s_->scopes.pop_back();
}

// --- focus ---

void Gui::SetNextControlName(std::string_view name) {
  s_->Enter();
  s_->nextName.assign(name);
}

void Gui::FocusControl(std::string_view name) {
  GuiState& s = *s_;
  s.Enter();
  s.hasPendingFocus = false;
  if (name.empty()) {
    ClearFocus();
    return;
  }
  for (const auto& [n, id] : s.names)
    if (n == name) {
      // The cursor is reset only when the keyboard moves to another control, so asking for focus
      // in each pass does not disturb typing.
      if (s.keyboard != id) s.cursor = std::string::npos;
      s.keyboard = id;
      s.keyboardName.assign(name);
      return;
    }
  s.pendingFocus.assign(name);
  s.hasPendingFocus = true;
}

void Gui::ClearFocus() {
  s_->keyboard = 0;
  s_->keyboardName.clear();
  s_->hasPendingFocus = false;
}

const std::string& Gui::GetNameOfFocusedControl() const { return s_->keyboardName; }

// --- measuring ---

Vec2 Gui::CalcSize(const GuiStyle& style, std::string_view text) { return s_->CalcSize(style, text); }

float Gui::CalcHeight(const GuiStyle& style, std::string_view text, float width) {
  const Font& font = s_->FontFor(style);
  const int size = s_->FontSizeFor(style);
  TextLayout layout;
  const TextSpan span{text, &font, size};
  LayoutText({&span, 1}, TextBox{std::max(1.0f, width - style.padding.Horizontal()), 0, TextAnchor::UpperLeft, true, 1},
             layout);
  return static_cast<float>(static_cast<int>(layout.lines.size()) * font.Line(size).lineHeight) +
         style.padding.Vertical();
}

// Queued apart from the events being run, so a callback can inject during a pass; these events are
// collected in the next frame, after its device input.
void Gui::Inject(const GuiEvent& event) { s_->injected.push_back(event); }

}  // namespace engine
