#pragma once
// Builds the objects of a scene from its data: the menu's objects from their descriptions, a
// map's geometry with colliders and its "_ReferencePoints" tree.
#include "content/game_content.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace content {

void BuildObjectScene(engine::Engine& engine, const ObjectScene& scene);
// Returns the "_ReferencePoints" object.
engine::GameObject* BuildMap(engine::Engine& engine, const MapData& map);

}  // namespace content
