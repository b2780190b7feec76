/*
 * Queues injected events and turns them into a snapshot per frame. The injection methods only add
 * to pending state; BeginFrame moves it into the key arrays, touches, text and pointer, which the
 * readers return until the next call. A press and release that arrive between two frames are
 * spread over two, through releaseNextFrame_ for keys and a carried-over event list for touches.
 * Keyboard keys and mouse buttons share the same arrays.
 */
#include "engine/core/input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace engine {

namespace {
// Indexed by the numeric value of Key, so the order must match the enum: a new key needs its name
// at the same position here.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kKeyNames = {
    "None",    "A",         "B",      "C",         "D",          "E",           "F",         "G",
    "H",       "I",         "J",      "K",         "L",          "M",           "N",         "O",
    "P",       "Q",         "R",      "S",         "T",          "U",           "V",         "W",
    "X",       "Y",         "Z",      "Digit0",    "Digit1",     "Digit2",      "Digit3",    "Digit4",
    "Digit5",  "Digit6",    "Digit7", "Digit8",    "Digit9",     "Space",       "Tab",       "Escape",
    "Return",  "Backspace", "Delete", "LeftShift", "RightShift", "LeftControl", "LeftArrow", "RightArrow",
    "UpArrow", "DownArrow", "Home",   "End",       "Mouse0",     "Mouse1",      "Mouse2"};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

constexpr int Index(Key key) { return static_cast<int>(key); }

// Relies on Mouse0 to Mouse2 being consecutive in Key.
Key MouseKey(int button) {
  return button >= 0 && button <= 2 ? static_cast<Key>(Index(Key::Mouse0) + button) : Key::None;
}
}  // namespace

std::string_view KeyName(Key key) {
  const auto i = static_cast<std::size_t>(key);
  return i < kKeyNames.size() ? kKeyNames[i] : "None";
}

// Ignores case, so "mouse0" gives Mouse0. The search skips index 0, since None is also the answer
// for an unknown name.
Key KeyFromName(std::string_view name) {
  for (std::size_t i = 1; i < kKeyNames.size(); ++i)
    if (SameName(kKeyNames[i], name)) return static_cast<Key>(i);
  return Key::None;
}

// --- injection: queued until the next frame starts ---

void Input::PressKey(Key key) {
  if (key != Key::None && key < Key::Count) keyEvents_.push_back({key, Event::Press});
}
void Input::ReleaseKey(Key key) {
  if (key != Key::None && key < Key::Count) keyEvents_.push_back({key, Event::Release});
}
void Input::TapKey(Key key) {
  if (key != Key::None && key < Key::Count) keyEvents_.push_back({key, Event::Tap});
}
void Input::TypeText(std::string_view utf8) { pendingText_.append(utf8); }
void Input::SetPointerPosition(Vec2 position) { pendingPointer_ = position; }
void Input::MovePointerBy(Vec2 delta) {
  // One NaN or infinity would spoil the whole sum for the frame, so such deltas are dropped.
  if (std::isfinite(delta.x) && std::isfinite(delta.y)) pendingPointerDelta_ += delta;
}
void Input::SetPointerButton(int button, bool down) {
  const Key key = MouseKey(button);
  if (key == Key::None) return;
  keyEvents_.push_back({key, down ? Event::Press : Event::Release});
}
void Input::BeginTouch(int fingerId, Vec2 position) { touchEvents_.push_back({fingerId, position, TouchPhase::Began}); }
void Input::MoveTouch(int fingerId, Vec2 position) { touchEvents_.push_back({fingerId, position, TouchPhase::Moved}); }
// The empty position is not used: an ended touch keeps its last one.
void Input::EndTouch(int fingerId) { touchEvents_.push_back({fingerId, {}, TouchPhase::Ended}); }
void Input::CancelTouch(int fingerId) { touchEvents_.push_back({fingerId, {}, TouchPhase::Canceled}); }

// --- the latch ---

void Input::BeginFrame() {
  std::fill(std::begin(down_), std::end(down_), false);
  std::fill(std::begin(up_), std::end(up_), false);
  // Runs before the new events, so a key let go here can be pressed again in the same frame and
  // then reads as both up and down. The held_ test makes a duplicate entry do nothing.
  for (Key key : releaseNextFrame_)
    if (held_[Index(key)]) {
      held_[Index(key)] = false;
      up_[Index(key)] = true;
    }
  releaseNextFrame_.clear();
  for (const KeyEvent& e : keyEvents_) {
    const int k = Index(e.key);
    switch (e.event) {
      case Event::Press:
      case Event::Tap:
        // A press of a key already held, such as keyboard auto-repeat, gives no second down_.
        if (!held_[k]) {
          held_[k] = true;
          down_[k] = true;
        }
        // Queued even when the key was already held, so a tap also ends a hold.
        if (e.event == Event::Tap) releaseNextFrame_.push_back(e.key);
        break;
      case Event::Release:
        if (down_[k]) {
          releaseNextFrame_.push_back(e.key);  // pressed and released between two frames: seen as a tap
        } else if (held_[k]) {
          held_[k] = false;
          up_[k] = true;
        }
        break;
    }
  }
  keyEvents_.clear();
  text_.swap(pendingText_);
  pendingText_.clear();
  // The position persists until it is set again, while the delta starts from zero each frame.
  pointer_ = pendingPointer_;
  pointerDelta_ = pendingPointerDelta_;
  pendingPointerDelta_ = Vec2(0, 0);

  // Touches that ended are reported for one frame, then removed; the others are still, until
  // an event of this frame says otherwise.
  std::erase_if(touches_,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0, 0};
  }
  std::vector<TouchEvent> later;
  for (const TouchEvent& e : touchEvents_) {
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.fingerId; });
    switch (e.phase) {
      case TouchPhase::Began:
        if (it != touches_.end()) {
          later.push_back(e);  // the finger's previous touch must end first
        } else {
          touches_.push_back(Touch{e.fingerId, e.position, {0, 0}, TouchPhase::Began});
        }
        break;
      case TouchPhase::Moved:
        if (it == touches_.end() || it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled) break;
        // Several moves in one frame add up: from x 10 to 12 and then to 15, the delta is 5.
        it->deltaPosition += e.position - it->position;
        it->position = e.position;
        // A touch that began this frame keeps Began even if it also moved, so readers still see
        // its start.
        if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        if (it == touches_.end()) break;
        if (it->phase == TouchPhase::Began) {
          later.push_back(e);  // began and ended between two frames: Began now, Ended next frame
        } else {
          it->phase = e.phase;
        }
        break;
      case TouchPhase::Stationary: break;
    }
  }
  // Deferred events become the head of the next frame's queue, ahead of those injected later; the
  // processed ones go away with the local vector.
  touchEvents_.swap(later);
}

// --- reading ---

bool Input::GetKey(Key key) const { return key < Key::Count && held_[Index(key)]; }
bool Input::GetKeyDown(Key key) const { return key < Key::Count && down_[Index(key)]; }
bool Input::GetKeyUp(Key key) const { return key < Key::Count && up_[Index(key)]; }
bool Input::AnyKeyDown() const {
  return std::any_of(std::begin(down_), std::end(down_), [](bool d) { return d; });
}
// An unknown button maps to None, which is never queued, so it reads as not pressed.
bool Input::GetMouseButton(int button) const { return GetKey(MouseKey(button)); }
bool Input::GetMouseButtonDown(int button) const { return GetKeyDown(MouseKey(button)); }
bool Input::GetMouseButtonUp(int button) const { return GetKeyUp(MouseKey(button)); }

}  // namespace engine
