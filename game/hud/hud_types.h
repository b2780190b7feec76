#pragma once
// Registers the HUD and the standalone touch widgets by name, for object templates.

namespace engine {
class ComponentTypes;
}

namespace game {

void RegisterHudTypes(engine::ComponentTypes& types);

}  // namespace game
