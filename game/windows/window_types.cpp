/*
 * Ties each window component class to its own kTypeName in the registry passed in, so changing
 * that constant also changes the name a template has to use.
 */
#include "game/windows/window_types.h"

#include <string>

#include "engine/core/object_template.h"
#include "game/windows/buy_menu.h"
#include "game/windows/multiplayer_chat.h"
#include "game/windows/options_settings.h"
#include "game/windows/scoreboard.h"
#include "game/windows/setup_gui_styles.h"

namespace game {

void RegisterWindowTypes(engine::ComponentTypes& types) {
  // Builds a std::string from the class constant, so the name is spelled in one place only.
  types.Register<MultiplayerChat>(std::string(MultiplayerChat::kTypeName));
  types.Register<Scoreboard>(std::string(Scoreboard::kTypeName));
  types.Register<OptionsSettings>(std::string(OptionsSettings::kTypeName));
  types.Register<BuyMenu>(std::string(BuyMenu::kTypeName));
  types.Register<SetupGUIStyles>(std::string(SetupGUIStyles::kTypeName));
}

}  // namespace game
