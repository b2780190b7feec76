#pragma once
// A test fixture over the match harness for tests that start in a room: several peers joined
// with JoinRoom on a relay started with the fixture, named by their engine instances.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/gui/gui.h"
#include "game/match/room_controller.h"
#include "net/package/network_client.h"
#include "testing/match/match_harness.h"

namespace game::testing {

class RoomFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 50;
  static constexpr const char* kRoomName = kTestRoomName;

  RoomFixture();

  // A peer that joins the room as `name` and enters the map; steps until its round controller
  // has finished its start-up.
  engine::Engine& Join(const std::string& name, const RoomSpec& spec = {});
  void Leave(engine::Engine& peer);

  // Advances every peer and the relay together.
  void Run(double seconds) { match_.Advance(seconds); }
  template <class Done>
  bool RunUntil(Done done, double maxSeconds = 10) {
    return match_.RunUntil(done, maxSeconds);
  }

  static RoomController& Rc(engine::Engine& peer);
  static net::NetworkClient& Net(engine::Engine& peer);
  // The controls of the peer's last GUI pass.
  bool Shows(engine::Engine& peer, std::string_view label) { return match_.PeerOf(peer).Shows(label); }
  bool Enabled(engine::Engine& peer, std::string_view label) { return match_.PeerOf(peer).CanPress(label); }
  // Presses a control of the last pass and runs two frames; fails the test when there is none.
  void Press(engine::Engine& peer, std::string_view label);
  void TapKey(engine::Engine& peer, engine::Key key);
  // The server clock that every peer shares.
  double ServerTime(engine::Engine& peer);
  // The room's or a player's property, read from this peer's copy.
  int RoomInt(engine::Engine& peer, std::string_view key, int fallback = -99) {
    return match_.PeerOf(peer).RoomInt(key, fallback);
  }
  int PlayerInt(engine::Engine& peer, std::int32_t actor, std::string_view key, int fallback = -99) {
    return match_.PeerOf(peer).PlayerInt(actor, key, fallback);
  }
  // Sets a player's property from the master's peer, as the kill counting does.
  void SetPlayerInt(engine::Engine& master, std::int32_t actor, std::string_view key, int value);
  // Number of soldiers (objects from the soldier template) on the peer.
  int Soldiers(engine::Engine& peer) { return match_.PeerOf(peer).Soldiers(); }

  MatchHarness match_;
};

}  // namespace game::testing
