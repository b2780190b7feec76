#pragma once
// The GUI module's state (internal): what one pass knows, and what lasts from frame to frame
// (the control under the pointer's capture, the keyboard focus, the layout, the draw lists).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/gui/gui_ids.h"
#include "engine/gui/gui_layout.h"
#include "engine/gui/gui_style.h"
#include "engine/gui/gui_types.h"

namespace engine {
class Engine;
class Fonts;
class Font;
}  // namespace engine

namespace engine::gui_detail {

struct WindowRecord {
  int seq = 0;  // its place among the controls of the pass: what is drawn later is on top
  GuiId gid = 0;
  int id = 0;  // the caller's number for it
  int depth = 0;
  Rect screen;
};

// A change of coordinates: groups, areas, windows and scroll views push one.
struct Frame {
  enum class Kind : std::uint8_t { Group, Area, Window, ScrollView, LayoutScrollView } kind;
  Vec2 origin;  // saved, restored when the frame ends
  Rect clip;
  // Scroll views, in the coordinates of their content: where it begins, where what can be seen of
  // it begins, and the size of what can be seen (in the layout pass of a laid-out view, as the
  // last pass that placed it knew it).
  GuiId view = 0;
  float contentTop = 0;
  float visibleTop = 0;
  Vec2 client{0, 0};
  bool clientKnown = false;
};

// What a laid-out scroll view knew of itself when last placed, for the layout pass that follows.
struct ViewMemory {
  GuiId id = 0;
  Vec2 client{0, 0};
  std::uint64_t frame = 0;
};

// A list clipper's choice, made in the layout pass and kept by the passes that follow it, and
// what it measured of its items.
struct ClipperMemory {
  GuiId id = 0;
  int first = 0, end = 0;
  std::uint64_t chosenIn = 0;  // the layout pass that chose the range
  float itemHeight = 0;  // measured; 0 while unknown
  float listTop = 0;  // where the list begins in the view's content
  bool topKnown = false;
  std::uint64_t frame = 0;
};

struct GuiState {
  explicit GuiState(Engine& e);

  Engine& engine;
  Fonts* fonts = nullptr;
  std::shared_ptr<const GuiSkin> defaultSkin;
  std::shared_ptr<const GuiSkin> skin;
  GuiStyle emptyStyle;

  // --- this pass ---
  GuiEvent event;
  bool layoutPass = false;
  bool repaintPass = false;
  Color color{1, 1, 1, 1}, contentColor{1, 1, 1, 1}, backgroundColor{1, 1, 1, 1};
  bool enabled = true;
  int depth = 0;
  Vec2 origin{0, 0};
  Rect clip;
  Rect screen;
  int order = 0;  // the current control's place in the pass
  std::string nextName;
  std::vector<GuiId> scopes;  // the id stack; its bottom is the caller's
  std::size_t scopeFloor = 1;  // PopId leaves at least this many (a window's content keeps its scope)
  OccurrenceCounter occurrences;
  std::vector<Frame> frames;
  bool inWindow = false;
  WindowRecord window;
  std::vector<WindowRecord> windows;  // recorded in this pass
  std::vector<WindowRecord> layoutWindows;  // from the layout pass before this one
  std::vector<std::pair<std::string, GuiId>> names;
  SlotId caller;  // the component whose GUI callback runs

  // --- across frames ---
  Vec2 pointer{0, 0};  // screen, top-left origin
  std::uint64_t frameNumber = 0;
  std::uint64_t layoutPasses = 0;
  GuiId hot = 0;  // the control holding the pointer
  int hotPointer = -1;
  float grab = 0;  // where a thumb was grabbed
  GuiId keyboard = 0;  // the control holding the keyboard
  std::string keyboardName;
  std::string pendingFocus;
  bool hasPendingFocus = false;
  std::size_t cursor = 0;
  GuiLayout layout;
  std::vector<GuiDrawCommand> commands;  // this repaint's, the first `used` of them
  std::size_t used = 0;
  std::vector<GuiDrawCommand> lastFrame;
  std::vector<GuiEvent> injected;
  std::vector<GuiEvent> events;
  std::vector<ViewMemory> views;
  std::vector<ClipperMemory> clippers;
  std::vector<GuiEvent> deferred;  // beyond one frame's share, for the next frame
  std::vector<std::string> reported;
  Vec2 lastMouse{0, 0};
  bool mouseSeen = false;

  // --- helpers shared by the control files ---
  const GuiSkin& Skin() const { return *skin; }
  void ResetDrawingState();
  // Called by every drawing call: notices when another component's GUI callback has begun.
  void Enter();
  void BeginPass(const GuiEvent& e);
  // Between frames: calls made outside the passes neither react nor draw.
  void EnterIdle();
  // The id of the next control (and its place in the pass); a name set for it replaces its label.
  GuiId NextId(GuiControlKind kind, std::string_view label);
  // Plain controls (labels, boxes, textures, groups) hold no state: no id (0) unless named.
  GuiId NextPlainId(GuiControlKind kind, std::string_view label) {
    if (!nextName.empty()) return NextId(kind, label);
    ++order;
    return 0;
  }
  GuiId ScopeSeed() const { return scopes.back(); }
  void ResetScopes();
  Rect ToScreen(const Rect& local) const { return {local.x + origin.x, local.y + origin.y, local.width, local.height}; }
  Vec2 EventPosition() const { return event.position; }
  bool IsPointerEvent() const;
  // Whether the pointer at `p` (screen) reaches the current control at `screenRect`: inside it
  // and its clip, and no window above it covers the point.
  bool Reaches(const Rect& screenRect, Vec2 p) const;
  bool Covered(Vec2 p) const;
  void Use() { event.type = GuiEventType::Used; }
  // A control that reacted to this pass's event may change what the rest of the pass lays out
  // (a button that grows a list or hides a group): the layout no longer matching is expected
  // then, and the next frame's layout pass catches up.
  bool EventUsed() const { return event.type == GuiEventType::Used; }
  const Font& FontFor(const GuiStyle& style);
  int FontSizeFor(const GuiStyle& style) const;
  Vec2 CalcSize(const GuiStyle& style, std::string_view text);
  LeafNeeds Needs(const GuiStyle& style, std::string_view text);
  GuiDrawCommand& Draw(GuiControlKind kind, GuiId id, const Rect& local, std::string_view text, const GuiStyle& style,
                       bool hovered, bool active, bool on);
  bool Hovered(const Rect& screenRect, GuiId id) const;
  void RegisterName(GuiId id);
  void ReportOnce(const std::string& message);
  // Pointer behaviour of a pressable control; true when a click completes in this pass.
  bool Press(GuiId id, const Rect& screenRect);
  ViewMemory* FindView(GuiId id);
  ClipperMemory& Clipper(GuiId id);
};

}  // namespace engine::gui_detail
