/*
 * Ties each widget class to its own kTypeName in the given registry, so that an object template
 * can ask for one of the five by name.
 */
#include "game/hud/hud_types.h"

#include <string>

#include "engine/core/object_template.h"
#include "game/hud/room_ui.h"
#include "game/hud/ui_widgets.h"

namespace game {

void RegisterHudTypes(engine::ComponentTypes& types) {
  types.Register<RoomUI>(std::string(RoomUI::kTypeName));
  types.Register<UIJoystick>(std::string(UIJoystick::kTypeName));
  types.Register<UIButton>(std::string(UIButton::kTypeName));
  types.Register<UIDrag>(std::string(UIDrag::kTypeName));
  types.Register<UICanvas>(std::string(UICanvas::kTypeName));
}

}  // namespace game
