#pragma once
// The game's modules, created in one call by a composition root: the game settings, the GUI
// skins, the relay's address, the room's event hooks and the combat links.
namespace engine {
class Engine;
}

namespace game {

void InstallGameModules(engine::Engine& engine);

}  // namespace game
