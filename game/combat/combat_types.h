#pragma once
// Registers the weapon components by name, for object templates.

namespace engine {
class ComponentTypes;
}

namespace game {

void RegisterCombatTypes(engine::ComponentTypes& types);

}  // namespace game
