/*
 * Drives a match from tests that name each peer by its engine instance. Join hands back the engine
 * of a peer whose round controller is ready; the network client, round controller and harness peer
 * behind that engine are looked up on each call, not stored. Press and TapKey step all peers and
 * the relay together after the input.
 */
#include "testing/match/room_fixture.h"

#include <stdexcept>

#include "game/match/room_controller.h"
#include "net/package/network_client.h"
#include "net/testing/peer_rig.h"

namespace game::testing {

// The relay starts with the fixture: its service clock already reads where no round takes it
// for a missing one.
RoomFixture::RoomFixture() : match_(11, kFrame) {}

engine::Engine& RoomFixture::Join(const std::string& name, const RoomSpec& spec) {
  return match_.JoinRoom(name, spec).Engine();
}

void RoomFixture::Leave(engine::Engine& peer) {
  ASSERT_TRUE(Net(peer).LeaveRoom()) << Net(peer).Core().LastError();
  // Leaving completes over later frames, so this steps until the client is out of the room, for at
  // most 10 seconds of virtual time.
  RunUntil([&] { return !Net(peer).InRoom(); });
}

RoomController& RoomFixture::Rc(engine::Engine& peer) {
  RoomController* rc = CurrentRoomController(peer);
  if (rc == nullptr) throw std::runtime_error("no round controller");
  return *rc;
}

net::NetworkClient& RoomFixture::Net(engine::Engine& peer) { return peer.Get<net::NetworkClient>(); }

void RoomFixture::Press(engine::Engine& peer, std::string_view label) {
  EXPECT_TRUE(match_.PeerOf(peer).Press(label)) << "no control \"" << label << "\"";
  match_.Frames(2);
}

void RoomFixture::TapKey(engine::Engine& peer, engine::Key key) {
  peer.GetInput().TapKey(key);
  match_.Frames(1);
}

double RoomFixture::ServerTime(engine::Engine& peer) { return Net(peer).ServerTime(); }

void RoomFixture::SetPlayerInt(engine::Engine& master, std::int32_t actor, std::string_view key, int value) {
  ASSERT_TRUE(Net(master).SetPlayerProperties(actor, net::Table{{std::string(key), net::Value(value)}}))
      << Net(master).Core().LastError();
}

}  // namespace game::testing
