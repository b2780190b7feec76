#pragma once
// What a peer that joins a room without the menu needs: the game's settings, the round
// controller's components and the shipped templates, a small map scene with the reference points,
// and a stand-in for the connect menu that runs level entry once the map has loaded.
namespace engine {
class Engine;
}

namespace game::testing {

struct RoomSpec;

// Before the first frame: settings, components, templates, the "Menu" and "TestMap" scenes.
void InstallRoomPeer(engine::Engine& peer, const RoomSpec& spec);
// Once the room is joined, as the connect menu does: messages paused until the round controller
// starts, then the map loads and level entry runs.
void EnterRoomMap(engine::Engine& peer);

}  // namespace game::testing
