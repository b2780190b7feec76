#pragma once
// A browser keyboard event's `code` (the key's position: "KeyW", "Digit3", "ArrowLeft") as the
// engine's key, through the USB keyboard usage the desktop mapping reads.
#include <string_view>

#include "engine/core/input.h"

namespace platform {

// The USB HID keyboard usage of a `code`; 0 for one the game has no use for.
int UsageForKeyCode(std::string_view code);
engine::Key KeyForKeyCode(std::string_view code);

}  // namespace platform
