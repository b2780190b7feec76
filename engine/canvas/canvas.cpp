/*
 * Keeps a canvas object stretched over the display and enrolled with the CanvasSystem of its
 * engine from Awake to OnDestroy. Fit can be called repeatedly, since it derives everything but
 * the depth from the current display size.
 */
#include "engine/canvas/canvas.h"

#include "engine/canvas/canvas_system.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_enum.h"

namespace engine {

Rect Canvas::PixelRect() const {
  const Display& d = GetEngine().GetDisplay();
  return {0, 0, static_cast<float>(d.Width()), static_cast<float>(d.Height())};
}

void Canvas::Fit() const {
  RectTransform& rt = EnsureRectTransform(Object());
  const Rect screen = PixelRect();
  rt.anchorMin = rt.anchorMax = {0, 0};
  rt.pivot = {0.5f, 0.5f};
  rt.sizeDelta = {screen.width, screen.height};
  Transform& t = GetTransform();
  const Vec3 at = t.Position();
  const Vec3 centre(screen.width * 0.5f, screen.height * 0.5f, at.z);
  // Writes the position only if it differs, and keeps the object's own z.
  if (at != centre) t.SetPosition(centre);
  rt.Sync();
}

void Canvas::Awake() {
  Fit();
  GetEngine().Get<CanvasSystem>().Add(*this);
}

void Canvas::OnDestroy() {
  // Find may give null, so a canvas destroyed when there is no system simply has nothing to leave.
  if (CanvasSystem* system = GetEngine().Find<CanvasSystem>()) system->Remove(*this);
}

void Canvas::Reflect(Reflector& r) {
  // The last argument matches the member's initial value; keep the two in step.
  ReflectEnum(r, *this, "renderMode", renderMode, RenderMode::ScreenSpaceOverlay);
  r.Field("pixelPerfect", pixelPerfect);
  r.Field("sortingOrder", sortingOrder);
}

void RegisterCanvasComponents(ComponentTypes& types) {
  types.Register<Canvas>();
  types.Register<GraphicRaycaster>();
  types.Register<RectTransform>();
  types.Register<Text>();
  types.Register<Image>();
}

}  // namespace engine
