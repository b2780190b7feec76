#pragma once
// Registers the window component types of this folder (the chat, the scoreboard, the options
// window and the GUI style set-up), so templates can name them.
namespace engine {
class ComponentTypes;
}

namespace game {

void RegisterWindowTypes(engine::ComponentTypes& types);

}  // namespace game
