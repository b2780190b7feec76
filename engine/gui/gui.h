#pragma once
// The immediate-mode GUI of one engine instance.
//
// Components draw from their OnGUI through this module:
//   auto& gui = GetEngine().Get<engine::Gui>();
//   if (gui.Button({10, 10, 100, 30}, "Play Now")) StartGame();
//
// Every frame, at the GUI point of the frame order, the module runs the passes: for each input
// event of the frame (pointer down, drag and up from the mouse and from touches, editing keys,
// typed characters) a layout pass and then the event's own pass; at last a layout pass and the
// repaint pass. A control answers in the pass of the event that concerns it (a button returns
// true in the pass of the pointer-up that completes its click). The repaint pass produces the
// draw list, the frame's result, which stays readable until the next frame's repaint.
//
// Depth: a component sets it before its windows and controls; a lower depth draws on top and
// gets the pointer first; within one depth, what is called later is on top. The colour, content
// and background colours, the enabled flag, the skin and the depth are reset at the start of
// every pass and whenever another component's GUI callback begins; a window's content may change
// them freely, the state after the window is the state before it.
//
// Identity: a control is known from pass to pass, and frame to frame, by what it is (its kind and
// label, or the name SetNextControlName gave it) within its scopes: the component whose callback
// draws it, its window, and PushId scopes. A held button keeps its press however the controls
// drawn before it change. Controls of one kind with the same label in one scope (and text
// fields, sliders and scroll views, which have no label) are told apart by their order among
// themselves: name them, or give each a PushId scope, when such a control comes and goes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/module.h"
#include "engine/gui/gui_style.h"
#include "engine/gui/gui_types.h"

namespace engine {

class Engine;

namespace gui_detail {
struct GuiState;
}

class Gui : public Module {
 public:
  static constexpr ModuleStage kStage = ModuleStage::Gui;
  // Takes the engine's Fonts module, which is created first.
  explicit Gui(Engine& engine);
  ~Gui() override;
  Gui(const Gui&) = delete;
  Gui& operator=(const Gui&) = delete;

  bool RunGuiPasses(const std::function<void()>& drawAll) override;

  // --- the frame's result and the current event ---
  const std::vector<GuiDrawCommand>& LastDrawList() const;
  const GuiEvent& CurrentEvent() const;
  GuiEventType EventType() const { return CurrentEvent().type; }
  // The pointer in the current coordinates (those of the enclosing window, group or view).
  Vec2 PointerPosition() const;
  // Marks the current event as handled: controls after this ignore it.
  void UseEvent();

  // --- state for what follows ---
  void SetSkin(std::shared_ptr<const GuiSkin> skin);  // nullptr: the default skin
  const GuiSkin& Skin() const;
  // A style of the current skin by name; the empty style (and one error line) when unknown.
  const GuiStyle& Style(std::string_view name);
  void SetColor(Color color);
  Color GetColor() const;
  void SetContentColor(Color color);
  Color GetContentColor() const;
  void SetBackgroundColor(Color color);
  Color GetBackgroundColor() const;
  // Disabled controls draw greyed and do not react.
  void SetEnabled(bool enabled);
  bool Enabled() const;
  void SetDepth(int depth);
  int Depth() const;

  // --- controls in explicit rectangles (pixels from the top-left of the screen or window) ---
  void Label(const GuiRect& rect, std::string_view text);
  void Label(const GuiRect& rect, std::string_view text, const GuiStyle& style);
  void Box(const GuiRect& rect, std::string_view text);
  void Box(const GuiRect& rect, std::string_view text, const GuiStyle& style);
  // True in the pass that completes a click (pointer or finger down and up inside).
  bool Button(const GuiRect& rect, std::string_view text);
  bool Button(const GuiRect& rect, std::string_view text, const GuiStyle& style);
  // True on the press and then once per frame while held down over it.
  bool RepeatButton(const GuiRect& rect, std::string_view text);
  bool RepeatButton(const GuiRect& rect, std::string_view text, const GuiStyle& style);
  // Returns the new value.
  bool Toggle(const GuiRect& rect, bool value, std::string_view text);
  bool Toggle(const GuiRect& rect, bool value, std::string_view text, const GuiStyle& style);
  // Edits `text` in place while it has the keyboard; at most `maxLength` characters (code
  // points) when it is not negative. True when the text changed in this pass.
  bool TextField(const GuiRect& rect, std::string& text, int maxLength = -1);
  bool TextField(const GuiRect& rect, std::string& text, int maxLength, const GuiStyle& style);
  // Returns the new value, between `left` and `right`.
  float HorizontalSlider(const GuiRect& rect, float value, float left, float right);
  float HorizontalSlider(const GuiRect& rect, float value, float left, float right, const GuiStyle& slider,
                         const GuiStyle& thumb);
  void DrawTexture(const GuiRect& rect, std::string_view texture);

  // A window: `content` draws inside it, in the window's coordinates. Returns the rectangle.
  Rect Window(int id, const GuiRect& rect, const std::function<void(int)>& content, std::string_view title);
  Rect Window(int id, const GuiRect& rect, const std::function<void(int)>& content, std::string_view title,
              const GuiStyle& style);
  // A group moves the coordinates to its corner and clips to it.
  void BeginGroup(const GuiRect& rect);
  void EndGroup();
  // A scroll view shows the part of `view` (the content's rectangle) at `scroll`; returns the
  // scroll position after this pass's dragging of its bars.
  Vec2 BeginScrollView(const GuiRect& position, Vec2 scroll, const GuiRect& view, bool alwaysShowHorizontal = false,
                       bool alwaysShowVertical = false);
  void EndScrollView();

  // --- identity scopes ---
  // The controls drawn until the matching PopId are told apart from those of other scopes (a
  // row's "Join" from another row's); scopes nest, and a window and each component have their own.
  void PushId(std::string_view scope);
  void PushId(std::int64_t scope);
  void PopId();

  // --- keyboard focus ---
  // Names the next control, so that focus can be put on it by name.
  void SetNextControlName(std::string_view name);
  // Gives the keyboard to the control of that name (now when it was already drawn in this pass,
  // else as soon as it is); an empty name clears the focus.
  void FocusControl(std::string_view name);
  void ClearFocus();
  // Empty when no named control has the keyboard.
  const std::string& GetNameOfFocusedControl() const;

  // --- automatic layout ---
  void Label(std::string_view text, GuiOptions options = {});
  void Label(std::string_view text, const GuiStyle& style, GuiOptions options = {});
  void Box(std::string_view text, GuiOptions options = {});
  void Box(std::string_view text, const GuiStyle& style, GuiOptions options = {});
  bool Button(std::string_view text, GuiOptions options = {});
  bool Button(std::string_view text, const GuiStyle& style, GuiOptions options = {});
  bool Toggle(bool value, std::string_view text, GuiOptions options = {});
  bool TextField(std::string& text, int maxLength = -1, GuiOptions options = {});
  float HorizontalSlider(float value, float left, float right, GuiOptions options = {});
  void Space(float pixels);
  void FlexibleSpace();
  void BeginHorizontal(GuiOptions options = {});
  void BeginHorizontal(const GuiStyle& style, GuiOptions options = {});
  void EndHorizontal();
  void BeginVertical(GuiOptions options = {});
  void BeginVertical(const GuiStyle& style, GuiOptions options = {});
  void EndVertical();
  // A laid-out area at a fixed rectangle; its content is laid out from its top-left corner.
  void BeginArea(const GuiRect& rect);
  void BeginArea(const GuiRect& rect, const GuiStyle& style);
  void EndArea();
  Vec2 BeginScrollView(Vec2 scroll, bool alwaysShowHorizontal = false, bool alwaysShowVertical = false,
                       GuiOptions options = {});
  // The rectangle of the last laid-out control or group, in the current coordinates; (0, 0, 1,
  // 1) during the layout pass.
  Rect GetLastRect() const;

  // --- measuring, with the style's font ---
  // Width and height of the text with the style's padding (explicit line breaks only).
  Vec2 CalcSize(const GuiStyle& style, std::string_view text);
  // Height of the text wrapped to `width` (the style's padding included).
  float CalcHeight(const GuiStyle& style, std::string_view text, float width);

  // --- automation ---
  // Queues an event for the next frame's passes (after that frame's real input).
  void Inject(const GuiEvent& event);

 private:
  friend class GuiListClipper;
  std::unique_ptr<gui_detail::GuiState> s_;
};

}  // namespace engine
