#pragma once
// Registers the component types of the round controller's object (the round controller, the
// chat and the scoreboard), so templates can name them.
namespace engine {
class ComponentTypes;
}

namespace game {

void RegisterRoomComponents(engine::ComponentTypes& types);

}  // namespace game
