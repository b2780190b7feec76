#pragma once
// The window's input in the engine's terms, with no window system in it: keys by their
// position on the keyboard, and touches whose fingers the system names with large numbers
// given small engine finger ids, lowest free first.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/input.h"

namespace platform {

// The engine key at a USB HID keyboard usage (the scancodes SDL reports); None for keys the
// game has no name for.
engine::Key KeyForScancode(int scancode);

// Window mouse buttons (1 left, 2 middle, 3 right) as the engine's pointer buttons (0 left,
// 1 right, 2 middle); nothing for others.
std::optional<int> PointerButton(int windowButton);

class FingerIds {
 public:
  static constexpr int kMaxFingers = 10;
  // The finger's engine id, a new one for a finger not seen yet; nothing when every id is taken.
  std::optional<int> Begin(std::int64_t device, std::int64_t finger);
  std::optional<int> Find(std::int64_t device, std::int64_t finger) const;
  // Frees the id for the next finger; the id it had, if any.
  std::optional<int> End(std::int64_t device, std::int64_t finger);

 private:
  struct Entry {
    std::int64_t device, finger;
    int id;
  };
  std::vector<Entry> down_;
};

}  // namespace platform
