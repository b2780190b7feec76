#pragma once
// The GUI module's state (internal): what one pass knows, and what lasts from frame to frame
// (the control under the pointer's capture, the keyboard focus, the layout, the draw lists).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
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
  int seq = 0;  // the control id of the window: its place in the pass
  int id = 0;
  int depth = 0;
  Rect screen;
};

// A change of coordinates: groups, areas, windows and scroll views push one.
struct Frame {
  enum class Kind : std::uint8_t { Group, Area, Window, ScrollView, LayoutScrollView } kind;
  Vec2 origin;  // saved, restored when the frame ends
  Rect clip;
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
  int nextId = 0;
  std::string nextName;
  std::vector<Frame> frames;
  bool inWindow = false;
  WindowRecord window;
  std::vector<WindowRecord> windows;  // recorded in this pass
  std::vector<WindowRecord> layoutWindows;  // from the layout pass before this one
  std::vector<std::pair<std::string, int>> names;
  SlotId caller;  // the component whose GUI callback runs

  // --- across frames ---
  Vec2 pointer{0, 0};  // screen, top-left origin
  int hot = 0;  // the control holding the pointer
  int hotPointer = -1;
  float grab = 0;  // where a thumb was grabbed
  int keyboard = 0;  // the control holding the keyboard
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
  int NextId();
  Rect ToScreen(const Rect& local) const { return {local.x + origin.x, local.y + origin.y, local.width, local.height}; }
  Vec2 EventPosition() const { return event.position; }
  bool IsPointerEvent() const;
  // Whether the pointer at `p` (screen) reaches control `id` at `screenRect`: inside it and its
  // clip, and no window above it covers the point.
  bool Reaches(const Rect& screenRect, Vec2 p, int id) const;
  bool Covered(Vec2 p, int id) const;
  void Use() { event.type = GuiEventType::Used; }
  // A control that reacted to this pass's event may change what the rest of the pass lays out
  // (a button that grows a list or hides a group): the layout no longer matching is expected
  // then, and the next frame's layout pass catches up.
  bool EventUsed() const { return event.type == GuiEventType::Used; }
  const Font& FontFor(const GuiStyle& style);
  int FontSizeFor(const GuiStyle& style) const;
  Vec2 CalcSize(const GuiStyle& style, std::string_view text);
  LeafNeeds Needs(const GuiStyle& style, std::string_view text);
  GuiDrawCommand& Draw(GuiControlKind kind, int id, const Rect& local, std::string_view text, const GuiStyle& style,
                       bool hovered, bool active, bool on);
  bool Hovered(const Rect& screenRect, int id) const;
  void RegisterName(int id);
  void ReportOnce(const std::string& message);
  // Pointer behaviour of a pressable control; true when a click completes in this pass.
  bool Press(int id, const Rect& screenRect);
};

}  // namespace engine::gui_detail
