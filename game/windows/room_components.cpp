/*
 * Binds each component class to the string that object templates use for it; a changed string must
 * be changed in those templates too.
 */
#include "game/windows/room_components.h"

#include "engine/core/object_template.h"
#include "game/match/room_controller.h"
#include "game/windows/multiplayer_chat.h"
#include "game/windows/scoreboard.h"

namespace game {

void RegisterRoomComponents(engine::ComponentTypes& types) {
  types.Register<RoomController>("RoomController");
  types.Register<MultiplayerChat>("MultiplayerChat");
  types.Register<Scoreboard>("Scoreboard");
}

}  // namespace game
