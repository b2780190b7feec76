/*
 * Ties each component class to its own kTypeName string, the cash component included. A further
 * class of this folder that templates are to name needs its own line here.
 */
#include "game/match/match_types.h"

#include <string>

#include "engine/core/object_template.h"
#include "game/match/cash_economy.h"
#include "game/match/connect_menu.h"
#include "game/match/room_controller.h"

namespace game {

void RegisterMatchTypes(engine::ComponentTypes& types) {
  types.Register<ConnectMenu>(std::string(ConnectMenu::kTypeName));
  types.Register<RoomController>(std::string(RoomController::kTypeName));
  types.Register<CashEconomy>(std::string(CashEconomy::kTypeName));
}

}  // namespace game
