/*
 * Resolves a browser key code in two steps, first to a USB usage and then through the desktop's
 * scancode table, so both platforms share one set of engine keys. Usages that table lacks, such as
 * 68 for F11, end as None.
 */
#include "platform/web/key_codes.h"

#include <array>
#include <utility>

#include "platform/sdl/input_mapping.h"

namespace platform {
namespace {

constexpr std::array<std::pair<std::string_view, int>, 18> kNamed{{
    {"Enter", 40},
    {"Escape", 41},
    {"Backspace", 42},
    {"Tab", 43},
    {"Space", 44},
    {"F11", 68},
    {"Home", 74},
    {"Delete", 76},
    {"End", 77},
    {"ArrowRight", 79},
    {"ArrowLeft", 80},
    {"ArrowDown", 81},
    {"ArrowUp", 82},
    {"NumpadEnter", 88},
    {"ControlLeft", 224},
    {"ShiftLeft", 225},
    {"ControlRight", 228},
    {"ShiftRight", 229},
}};

}  // namespace

// "KeyW" gives 4 + 22 = 26 and "Digit3" gives 30 + 2 = 32; "Digit0" is 39 because zero follows
// nine.
int UsageForKeyCode(std::string_view code) {
  // "KeyA".."KeyZ" are 4..29; "Digit1".."Digit9" then "Digit0" are 30..39.
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') return 4 + (code[3] - 'A');
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
    return code[5] == '0' ? 39 : 30 + (code[5] - '1');
  for (const auto& [name, usage] : kNamed)
    if (name == code) return usage;
  return 0;
}

engine::Key KeyForKeyCode(std::string_view code) {
  const int usage = UsageForKeyCode(code);
  return usage == 0 ? engine::Key::None : KeyForScancode(usage);
}

}  // namespace platform
