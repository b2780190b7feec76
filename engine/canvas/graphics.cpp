/*
 * Gives text and image elements their start-up and their named fields. On waking, each makes sure
 * its object has a rectangle, because size and placement live in that separate component. Graphic
 * reflects nothing itself, so each Reflect must also list the inherited colour and raycast flag.
 */
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_enum.h"

namespace engine {

// Replaces Graphic's white with a dark grey: 0.196 × 255 is about 50 per channel.
Text::Text() { color = Color(0.196f, 0.196f, 0.196f, 1); }

void Text::Awake() { EnsureRectTransform(Object()); }

void Text::Reflect(Reflector& r) {
  r.Field("text", text);
  r.Field("font", font);
  r.Field("fontSize", fontSize);
  ReflectEnum(r, *this, "fontStyle", fontStyle, FontStyle::BoldAndItalic);
  ReflectEnum(r, *this, "alignment", alignment, TextAnchor::LowerRight);
  r.Field("richText", richText);
  ReflectEnum(r, *this, "horizontalOverflow", horizontalOverflow, HorizontalWrapMode::Overflow);
  ReflectEnum(r, *this, "verticalOverflow", verticalOverflow, VerticalWrapMode::Overflow);
  r.Field("lineSpacing", lineSpacing);
  r.Field("color", color);
  r.Field("raycastTarget", raycastTarget);
}

void Image::Awake() { EnsureRectTransform(Object()); }

void Image::Reflect(Reflector& r) {
  // The name alone decides whether there is a sprite; the rectangle counts only beside a non-empty
  // name.
  r.Field("sprite", sprite.name);
  r.Field("spriteRect", sprite.rect);
  r.Field("color", color);
  r.Field("raycastTarget", raycastTarget);
}

}  // namespace engine
