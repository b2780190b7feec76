#pragma once
// The ambience components by name, for scene files and templates.
namespace engine {
class ComponentTypes;
}

namespace game {

void RegisterAmbienceTypes(engine::ComponentTypes& types);

}  // namespace game
