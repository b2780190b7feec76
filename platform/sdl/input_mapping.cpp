/*
 * Turns window scancodes, mouse buttons and touch names into the engine's own keys, button numbers
 * and small finger ids. The key and button mappings are stateless; the finger table keeps an entry
 * from Begin until End, and Find reads it in between. A finger that got no id at Begin stays
 * unknown to Find and End, so its later events have nothing to act on.
 */
#include "platform/sdl/input_mapping.h"

#include <algorithm>

namespace platform {

// Letters and the digits 1 to 9 are computed by offset, so the engine's enum must keep A to Z and
// Digit1 to Digit9 contiguous and in order. Scancode 26, for example, becomes A + 22.
engine::Key KeyForScancode(int scancode) {
  using engine::Key;
  // USB HID usages: letters 4..29, digits 1..9 then 0 at 30..39.
  if (scancode >= 4 && scancode <= 29) return static_cast<Key>(static_cast<int>(Key::A) + (scancode - 4));
  if (scancode >= 30 && scancode <= 38) return static_cast<Key>(static_cast<int>(Key::Digit1) + (scancode - 30));
  switch (scancode) {
    case 39: return Key::Digit0;
    case 40: return Key::Return;
    case 41: return Key::Escape;
    case 42: return Key::Backspace;
    case 43: return Key::Tab;
    case 44: return Key::Space;
    case 74: return Key::Home;
    case 76: return Key::Delete;
    case 77: return Key::End;
    case 79: return Key::RightArrow;
    case 80: return Key::LeftArrow;
    case 81: return Key::DownArrow;
    case 82: return Key::UpArrow;
    case 88: return Key::Return;  // the keypad's Enter
    case 224: return Key::LeftControl;
    case 225: return Key::LeftShift;
    case 229: return Key::RightShift;
    default: return Key::None;
  }
}

std::optional<int> PointerButton(int windowButton) {
  switch (windowButton) {
    case 1: return 0;
    case 3: return 1;
    case 2: return 2;
    default: return std::nullopt;
  }
}

// A finger already down keeps its id instead of taking a second one. With 0, 1 and 2 in use and 1
// then ended, the next new finger gets 1.
std::optional<int> FingerIds::Begin(std::int64_t device, std::int64_t finger) {
  if (const std::optional<int> known = Find(device, finger)) return known;
  for (int id = 0; id < kMaxFingers; ++id) {
    const bool taken = std::any_of(down_.begin(), down_.end(), [id](const Entry& e) { return e.id == id; });
    if (!taken) {
      down_.push_back({device, finger, id});
      return id;
    }
  }
  return std::nullopt;
}

std::optional<int> FingerIds::Find(std::int64_t device, std::int64_t finger) const {
  for (const Entry& e : down_) {
    if (e.device == device && e.finger == finger) return e.id;
  }
  return std::nullopt;
}

std::optional<int> FingerIds::End(std::int64_t device, std::int64_t finger) {
  for (auto it = down_.begin(); it != down_.end(); ++it) {
    if (it->device == device && it->finger == finger) {
      const int id = it->id;
      down_.erase(it);
      return id;
    }
  }
  return std::nullopt;
}

}  // namespace platform
