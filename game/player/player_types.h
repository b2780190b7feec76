#pragma once
// Registers the soldier's movement and look components by name, for object templates.

namespace engine {
class ComponentTypes;
}

namespace game {

void RegisterPlayerTypes(engine::ComponentTypes& types);

}  // namespace game
