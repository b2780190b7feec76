/*
 * Connects a page's canvas to an engine instance: browser callbacks feed touches, mouse and keys
 * into the engine's input, and Present sizes the canvas and draws the frame. The two sides share
 * the Events record, whose render area and pixel ratio Present refreshes and the callbacks then
 * use to convert positions. Open creates the WebGL2 context, then the renderer, then registers the
 * callbacks; the destructor undoes this in reverse, because the callbacks hold a raw pointer to
 * the record.
 */
#include "platform/web/web_front_end.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "platform/gles/frame_renderer.h"
#include "platform/gles/render_area.h"
#include "platform/sdl/input_mapping.h"
#include "platform/web/key_codes.h"

namespace platform {

// The page's events into the engine's input, in render pixels from the bottom-left.
struct WebFrontEnd::Events {
  engine::Engine& engine;
  std::string canvas;
  FingerIds fingers;
  // This and the ratio below are rewritten by each Present, so input arriving between frames is
  // converted with the layout last drawn.
  RenderArea area;
  double cssToPixels = 1;  // canvas pixels per CSS pixel

  engine::Vec2 ToRender(double cssX, double cssY) const {
    return WindowToRender(area, {static_cast<float>(cssX * cssToPixels), static_cast<float>(cssY * cssToPixels)});
  }
};

namespace {

using Events = WebFrontEnd::Events;

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  auto& ev = *static_cast<Events*>(user);
  engine::Input& input = ev.engine.GetInput();
  for (int i = 0; i < e->numTouches && i < 32; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    // The event lists fingers that did not change as well; acting on them would repeat old
    // touches.
    if (!t.isChanged) continue;
    const engine::Vec2 at = ev.ToRender(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) continue;
    switch (type) {
      case EMSCRIPTEN_EVENT_TOUCHSTART:
        // Browser touch identifiers come without a device number, so 0 stands in. Begin, Find and
        // End must all use the same value for a finger to be found again.
        if (const std::optional<int> id = ev.fingers.Begin(0, t.identifier)) input.BeginTouch(*id, at);
        break;
      case EMSCRIPTEN_EVENT_TOUCHMOVE:
        if (const std::optional<int> id = ev.fingers.Find(0, t.identifier)) input.MoveTouch(*id, at);
        break;
      case EMSCRIPTEN_EVENT_TOUCHEND:
        if (const std::optional<int> id = ev.fingers.End(0, t.identifier)) input.EndTouch(*id);
        break;
      default:
        // The remaining registered type is touchcancel: the id is freed as on a normal end, but
        // the engine is told the touch was cancelled.
        if (const std::optional<int> id = ev.fingers.End(0, t.identifier)) input.CancelTouch(*id);
        break;
    }
  }
  return EM_TRUE;  // no scrolling, zooming or copied mouse events
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  auto& ev = *static_cast<Events*>(user);
  engine::Input& input = ev.engine.GetInput();
  const engine::Vec2 at = ev.ToRender(static_cast<double>(e->targetX), static_cast<double>(e->targetY));
  input.SetPointerPosition(at);
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    // Movement in render pixels from the bottom-left, as the positions are.
    const float scale = static_cast<float>(ev.cssToPixels) / std::max(ev.area.scale, 1e-6f);
    input.MovePointerBy({static_cast<float>(e->movementX) * scale, -static_cast<float>(e->movementY) * scale});
  } else if (const std::optional<int> button = PointerButton(e->button + 1)) {
    input.SetPointerButton(*button, type == EMSCRIPTEN_EVENT_MOUSEDOWN);
  }
  return EM_TRUE;
}

bool IsEditingKey(engine::Key key) {
  return key == engine::Key::Backspace || key == engine::Key::Delete || key == engine::Key::LeftArrow ||
         key == engine::Key::RightArrow;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
  auto& ev = *static_cast<Events*>(user);
  engine::Input& input = ev.engine.GetInput();
  const engine::Key key = KeyForKeyCode(e->code);
  if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
    if (key != engine::Key::None) {
      // Auto-repeat must not press a key again; only the editing keys turn repeats into taps.
      if (!e->repeat) {
        input.PressKey(key);
      } else if (IsEditingKey(key)) {
        input.TapKey(key);
      }
    }
    // A printable key types its text; the page keeps shortcuts with a modifier.
    const std::string_view text(e->key);
    // One UTF-8 character takes at most 4 bytes, which rules out longer key names such as "Enter".
    if (!e->ctrlKey && !e->metaKey && !e->altKey && !text.empty() && text.size() <= 4 &&
        static_cast<unsigned char>(text[0]) >= 0x20 && text != "Dead") {
      // Short names such as "Tab" or "F11" pass the length test but start with an ASCII letter and
      // have several bytes, so they are not typed. A two-byte "é" starts at or above 0x80 and is.
      if (text.size() == 1 || static_cast<unsigned char>(text[0]) >= 0x80) input.TypeText(text);
    }
    return key != engine::Key::None || !text.empty() ? EM_TRUE : EM_FALSE;
  }
  if (key != engine::Key::None) input.ReleaseKey(key);
  return key != engine::Key::None ? EM_TRUE : EM_FALSE;
}

}  // namespace

// Members initialise in the order the class declares them, so `canvas_` must be declared before
// `events_`, which copies it.
WebFrontEnd::WebFrontEnd(engine::Engine& engine, std::string canvas)
    : engine_(engine),
      canvas_(std::move(canvas)),
      events_(std::make_unique<Events>(Events{engine, canvas_, {}, {}, 1})) {}

std::unique_ptr<WebFrontEnd> WebFrontEnd::Open(engine::Engine& engine, const std::string& canvas, std::string* error) {
  std::unique_ptr<WebFrontEnd> self(new WebFrontEnd(engine, canvas));
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  // WebGL 2 is the browser's counterpart of OpenGL ES 3.0.
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.antialias = EM_FALSE;
  attributes.preserveDrawingBuffer = EM_TRUE;  // screenshots of the page see the last frame
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvas.c_str(), &attributes);
  if (context <= 0) {
    if (error != nullptr) *error = "the page gives no WebGL2 context";
    return nullptr;
  }
  self->context_ = static_cast<std::intptr_t>(context);
  // The context must be current before the renderer is initialised, since its GL calls go to
  // whichever context is current.
  emscripten_webgl_make_context_current(context);
  self->renderer_ = std::make_unique<FrameRenderer>(engine);
  // Returning here destroys `self`, whose destructor releases the renderer and then the context.
  if (!self->renderer_->Init(error)) return nullptr;

  // The record lives on the heap, so this pointer stays valid when ownership of the front end
  // moves to the caller.
  Events* ev = self->events_.get();
  const char* target = self->canvas_.c_str();
  emscripten_set_touchstart_callback(target, ev, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(target, ev, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(target, ev, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(target, ev, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(target, ev, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(target, ev, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(target, ev, EM_TRUE, OnMouse);
  // Keys are listened for on the whole window, as a canvas does not take keyboard focus by
  // default.
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, ev, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, ev, EM_TRUE, OnKey);
  return self;
}

// Callbacks are removed first, so no event can reach the record once it is freed.
WebFrontEnd::~WebFrontEnd() {
  const char* target = canvas_.c_str();
  emscripten_set_touchstart_callback(target, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchmove_callback(target, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchend_callback(target, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchcancel_callback(target, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousedown_callback(target, nullptr, EM_TRUE, nullptr);
  emscripten_set_mouseup_callback(target, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousemove_callback(target, nullptr, EM_TRUE, nullptr);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  // Released while the context still exists, so the renderer can free its GL objects.
  renderer_.reset();
  if (context_ > 0) emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
}

bool WebFrontEnd::AddImage(std::string name, int width, int height, std::span<const std::uint8_t> rgba) {
  return renderer_->AddImage(std::move(name), width, height, rgba);
}

void WebFrontEnd::Present() {
  // The canvas's pixels follow its size on the page times the device's pixel ratio.
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(canvas_.c_str(), &cssWidth, &cssHeight);
  // The clamp bounds the canvas size for extreme zoom or density. A CSS width of 800.4 at ratio
  // 1.5 is 1200.6, rounded to 1201 pixels; a collapsed canvas still gets 1.
  const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 0.5, 4.0);
  const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
  const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
  int current = 0, currentHeight = 0;
  emscripten_get_canvas_element_size(canvas_.c_str(), &current, &currentHeight);
  // Setting a canvas's size clears it and reallocates its buffer even when the value is the same,
  // so it is done only on a change.
  if (current != width || currentHeight != height) emscripten_set_canvas_element_size(canvas_.c_str(), width, height);
  const engine::Display& display = engine_.GetDisplay();
  // Fitted to the size just applied, so that drawing and the next input events agree on where the
  // frame sits.
  events_->area = FitRenderArea(display.Width(), display.Height(), width, height);
  events_->cssToPixels = ratio;
  renderer_->Render(width, height);
}

}  // namespace platform

namespace platform {

// Relies on the area and ratio stored by the latest Present; the result is in CSS pixels.
void WebFrontEnd::RenderToPage(float x, float y, double& pageX, double& pageY) const {
  const RenderArea& area = events_->area;
  pageX = (area.window.x + static_cast<double>(x) * area.scale) / events_->cssToPixels;
  pageY = (area.window.y + static_cast<double>(y) * area.scale) / events_->cssToPixels;
}

}  // namespace platform
