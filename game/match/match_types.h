#pragma once
// Registers the lobby's and the room's component types of this folder (the connect menu and the
// round controller), so templates can name them.
namespace engine {
class ComponentTypes;
}

namespace game {

void RegisterMatchTypes(engine::ComponentTypes& types);

}  // namespace game
