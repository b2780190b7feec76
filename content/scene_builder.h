#pragma once
// Builds the objects of a scene from its data: the menu's objects from their descriptions, a
// map's geometry with colliders and what draws it, its sun and lighting, and its "_ReferencePoints"
// tree.
#include <string_view>

#include "content/game_content.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace content {

void BuildObjectScene(engine::Engine& engine, const ObjectScene& scene);
// The child of each solid box that draws it, and the object with the map's sun and lighting.
inline constexpr std::string_view kVisualName = "Visual";
inline constexpr std::string_view kSunName = "Sun";
inline constexpr std::string_view kMoonName = "Moon";

// Returns the "_ReferencePoints" object. Boxes wear the look of their tag from `looks`.
// The map as the menu's backdrop: drawn and lit like the map, with its objects, but nothing to
// collide with and no reference points.
void BuildBackdrop(engine::Engine& engine, const MapData& map, const SurfaceLooks& looks);

engine::GameObject* BuildMap(engine::Engine& engine, const MapData& map, const SurfaceLooks& looks);

}  // namespace content
