#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace engine {

Text::Text() { color = Color(0.196f, 0.196f, 0.196f, 1); }

void Text::Awake() { EnsureRectTransform(Object()); }

void Text::Reflect(Reflector& r) {
  r.Field("text", text);
  r.Field("font", font);
  r.Field("fontSize", fontSize);
  r.Field("fontStyle", fontStyle);
  r.Field("alignment", alignment);
  r.Field("richText", richText);
  r.Field("horizontalOverflow", horizontalOverflow);
  r.Field("verticalOverflow", verticalOverflow);
  r.Field("lineSpacing", lineSpacing);
  r.Field("color", color);
  r.Field("raycastTarget", raycastTarget);
}

void Image::Awake() { EnsureRectTransform(Object()); }

void Image::Reflect(Reflector& r) {
  r.Field("sprite", sprite.name);
  r.Field("spriteRect", sprite.rect);
  r.Field("color", color);
  r.Field("raycastTarget", raycastTarget);
}

}  // namespace engine
