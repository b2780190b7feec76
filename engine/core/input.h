#pragma once
// Injected input. Tests, bots and the desktop front-end write events at any time; the engine
// latches them at the start of the next frame, so every component of a frame sees the same state.
// Pointer and touch positions are screen pixels from the bottom-left corner.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/types.h"

namespace engine {

enum class Key : std::uint8_t {
  None,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Space,
  Tab,
  Escape,
  Return,
  Backspace,
  Delete,
  LeftShift,
  RightShift,
  LeftControl,
  LeftArrow,
  RightArrow,
  UpArrow,
  DownArrow,
  Home,
  End,
  Mouse0,
  Mouse1,
  Mouse2,
  Count
};
// "Space", "Tab", "A", "Mouse0"... as used by scripts and key-binding names.
std::string_view KeyName(Key key);
Key KeyFromName(std::string_view name);

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0, 0};
  Vec2 deltaPosition{0, 0};
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // --- injection ---
  void PressKey(Key key);
  void ReleaseKey(Key key);
  // Down for exactly one frame.
  void TapKey(Key key);
  // UTF-8 text typed into the focused field during the next frame.
  void TypeText(std::string_view utf8);
  void SetPointerPosition(Vec2 position);
  // Relative pointer motion in screen pixels (y up), added up until the next frame; it keeps
  // coming while the pointer is locked and its position stands still.
  void MovePointerBy(Vec2 delta);
  void SetPointerButton(int button, bool down);
  void BeginTouch(int fingerId, Vec2 position);
  void MoveTouch(int fingerId, Vec2 position);
  void EndTouch(int fingerId);
  void CancelTouch(int fingerId);

  // --- reading, for the current frame ---
  [[nodiscard]] bool GetKey(Key key) const;
  [[nodiscard]] bool GetKeyDown(Key key) const;
  [[nodiscard]] bool GetKeyUp(Key key) const;
  [[nodiscard]] bool AnyKeyDown() const;
  Vec2 PointerPosition() const { return pointer_; }
  // The pointer's motion since the last frame.
  Vec2 PointerDelta() const { return pointerDelta_; }
  [[nodiscard]] bool GetMouseButton(int button) const;
  [[nodiscard]] bool GetMouseButtonDown(int button) const;
  [[nodiscard]] bool GetMouseButtonUp(int button) const;
  const std::vector<Touch>& Touches() const { return touches_; }
  int TouchCount() const { return static_cast<int>(touches_.size()); }
  const std::string& TextThisFrame() const { return text_; }

  // Called by the engine at the start of a frame.
  void BeginFrame();

 private:
  enum class Event : std::uint8_t { Press, Release, Tap };
  struct KeyEvent {
    Key key;
    Event event;
  };
  struct TouchEvent {
    int fingerId;
    Vec2 position;
    TouchPhase phase;
  };
  static constexpr int kKeys = static_cast<int>(Key::Count);

  bool held_[kKeys] = {};
  bool down_[kKeys] = {};
  bool up_[kKeys] = {};
  std::vector<Key> releaseNextFrame_;
  std::vector<KeyEvent> keyEvents_;
  std::vector<TouchEvent> touchEvents_;
  std::vector<Touch> touches_;
  std::string pendingText_;
  std::string text_;
  Vec2 pointer_{0, 0};
  Vec2 pendingPointer_{0, 0};
  Vec2 pointerDelta_{0, 0};
  Vec2 pendingPointerDelta_{0, 0};
};

}  // namespace engine
