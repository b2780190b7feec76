#pragma once
// Several peers in one room on the virtual clock: each one an engine with the game's settings,
// the round controller's components and the shipped templates, a small map scene with the
// reference points, and the entry into the room as the connect menu does it (messages paused
// until the round controller starts, level entry after the map has loaded).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/gui/gui.h"
#include "game/match/room_controller.h"
#include "net/testing/peer_rig.h"

namespace game::testing {

struct RoomSpec {
  std::string mode = "TDM";
  float roundDuration = 600;
  int killLimit = -1;
  int teamASpawns = 2;
  int teamBSpawns = 2;
};

class RoomFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 50;
  static constexpr const char* kRoomName = "Test Room";

  // The relay has been up for a while: its clock is well past the start of any round.
  RoomFixture() : rig_(11) { rig_.Run(1000, 1); }

  // A peer that joins the room as `name` and enters the map; steps until its round controller
  // has finished its start-up.
  engine::Engine& Join(const std::string& name, const RoomSpec& spec = {});
  void Leave(engine::Engine& peer);

  // Advances every peer and the relay together.
  void Run(double seconds) { rig_.Run(seconds, kFrame); }
  template <class Done>
  bool RunUntil(Done done, double maxSeconds = 10) {
    return rig_.RunUntil(done, maxSeconds, kFrame);
  }

  static RoomController& Rc(engine::Engine& peer);
  static net::NetworkClient& Net(engine::Engine& peer) { return peer.Get<net::NetworkClient>(); }
  // The controls of the peer's last GUI pass.
  static bool Shows(engine::Engine& peer, std::string_view label);
  static bool Enabled(engine::Engine& peer, std::string_view label);
  // Presses a control of the last pass (the click lands in the next frame); fails the test when
  // there is none.
  void Press(engine::Engine& peer, std::string_view label);
  void TapKey(engine::Engine& peer, engine::Key key);
  // The server clock that every peer shares.
  double ServerTime(engine::Engine& peer) { return Net(peer).ServerTime(); }
  // The room's or a player's property, read from this peer's copy.
  static int RoomInt(engine::Engine& peer, std::string_view key, int fallback = -99);
  static int PlayerInt(engine::Engine& peer, std::int32_t actor, std::string_view key, int fallback = -99);
  // Sets a player's property from the master's peer, as the kill counting does.
  void SetPlayerInt(engine::Engine& master, std::int32_t actor, std::string_view key, int value);
  // Number of soldiers (objects from the soldier template) on the peer.
  static int Soldiers(engine::Engine& peer);

  net::testing::PeerRig rig_;
};

}  // namespace game::testing
