/*
 * Translates one SDL event at a time into calls on the engine's input, and reports back only what
 * the window itself must do. Mouse positions arrive in window points and touches as fractions of
 * the window; both are scaled to drawable pixels and then mapped through the render area, so the
 * geometry passed in must match the current window. The finger table is the only state kept
 * between events.
 */
#include "platform/sdl/sdl_events.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/input.h"

namespace platform {
namespace {

// Window points to render pixels from the bottom-left.
engine::Vec2 FromPoints(const WindowGeometry& g, float x, float y) {
  // On a high density screen 1280 points may cover 2560 pixels, giving a factor of 2, so x = 100
  // becomes pixel 200. The lower bound of 1 avoids dividing by zero.
  const float sx = static_cast<float>(g.drawableWidth) / static_cast<float>(std::max(1, g.width));
  const float sy = static_cast<float>(g.drawableHeight) / static_cast<float>(std::max(1, g.height));
  return WindowToRender(g.area, {x * sx, y * sy});
}

// Touch positions come as fractions of the window; anything else is dropped.
bool FromFraction(const WindowGeometry& g, float x, float y, engine::Vec2& out) {
  // Checked before clamping, because clamp would hand a NaN straight through.
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  x = std::clamp(x, 0.0f, 1.0f);
  y = std::clamp(y, 0.0f, 1.0f);
  out = WindowToRender(g.area, {x * static_cast<float>(g.drawableWidth), y * static_cast<float>(g.drawableHeight)});
  return true;
}

}  // namespace

WindowAction SdlEvents::Handle(const SDL_Event& e, engine::Input& input, const WindowGeometry& g) {
  switch (e.type) {
    case SDL_QUIT: return WindowAction::Quit;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // a touch copied as a mouse: the touch counts
      input.SetPointerPosition(FromPoints(g, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      {
        // The motion in render pixels from the bottom-left, as the positions are (it goes on while
        // the pointer is locked and its position stands still).
        const engine::Vec2 to = FromPoints(g, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        // Mapping both ends and subtracting cancels the render area's offset and leaves only its
        // scale and axis direction. At x = 100 with xrel = 5 the start point is 95.
        const engine::Vec2 from = FromPoints(g, static_cast<float>(e.motion.x - e.motion.xrel),
                                             static_cast<float>(e.motion.y - e.motion.yrel));
        input.MovePointerBy(to - from);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      if (const std::optional<int> button = PointerButton(e.button.button)) {
        // The position is set before the button, so a press is registered where the event
        // happened, not at the last motion.
        input.SetPointerPosition(FromPoints(g, static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        input.SetPointerButton(*button, e.type == SDL_MOUSEBUTTONDOWN);
      }
      break;
    case SDL_FINGERDOWN: {
      engine::Vec2 at;
      // Rejected before Begin, so a bad position does not use up a finger id.
      if (!FromFraction(g, e.tfinger.x, e.tfinger.y, at)) break;
      if (const std::optional<int> id = fingers_.Begin(e.tfinger.touchId, e.tfinger.fingerId))
        input.BeginTouch(*id, at);
      break;
    }
    case SDL_FINGERMOTION: {
      engine::Vec2 at;
      if (!FromFraction(g, e.tfinger.x, e.tfinger.y, at)) break;
      // Find, not Begin: a motion from a finger that holds no id is ignored and does not start a
      // touch.
      if (const std::optional<int> id = fingers_.Find(e.tfinger.touchId, e.tfinger.fingerId)) input.MoveTouch(*id, at);
      break;
    }
    case SDL_FINGERUP:
      // No position is needed here, so the id is freed whatever coordinates the event carries.
      if (const std::optional<int> id = fingers_.End(e.tfinger.touchId, e.tfinger.fingerId)) input.EndTouch(*id);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Scancode code = e.key.keysym.scancode;
      const bool altEnter = code == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0;
      if (code == SDL_SCANCODE_F11 || altEnter) {
        // Repeats and releases of the shortcut are swallowed too: holding it toggles once, and
        // Return does not reach the game while Alt is down.
        return e.type == SDL_KEYDOWN && e.key.repeat == 0 ? WindowAction::ToggleFullScreen : WindowAction::None;
      }
      const engine::Key key = KeyForScancode(static_cast<int>(code));
      if (key == engine::Key::None) break;
      if (e.type == SDL_KEYUP) {
        input.ReleaseKey(key);
      } else if (e.key.repeat == 0) {
        input.PressKey(key);
      } else if (key == engine::Key::Backspace || key == engine::Key::Delete || key == engine::Key::LeftArrow ||
                 key == engine::Key::RightArrow) {
        input.TapKey(key);  // held editing keys repeat in text fields
      }
      break;
    }
    case SDL_TEXTINPUT: input.TypeText(e.text.text); break;
    default: break;
  }
  return WindowAction::None;
}

}  // namespace platform
