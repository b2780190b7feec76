#pragma once
// The game test fixture: a match harness whose peers are named by their engine instances, with
// the helpers a test reaches them by. It is set up two ways:
// - RoomFixture: tests that start in a room, several peers joined with Join on a relay started
//   with the fixture, on frames of 1/50 s;
// - InstalledGame: tests of the content alone, one peer (engine_) with the game's content
//   installed and no scene loaded, whose service address reaches no relay, on frames of 1/60 s.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "content/game_content.h"
#include "engine/core/engine.h"
#include "engine/gui/gui.h"
#include "game/match/room_controller.h"
#include "net/package/network_client.h"
#include "testing/match/match_harness.h"

namespace game::testing {

class GameFixture : public ::testing::Test {
 protected:
  static constexpr const char* kRoomName = kTestRoomName;

  // The relay starts with the fixture: its service clock already reads where no round takes it
  // for a missing one.
  explicit GameFixture(double frameSeconds) : match_(11, frameSeconds) {}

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

class RoomFixture : public GameFixture {
 protected:
  static constexpr double kFrame = 1.0 / 50;
  RoomFixture() : GameFixture(kFrame) {}
};

class InstalledGame : public GameFixture {
 protected:
  static constexpr double kFrame = 1.0 / 60;
  InstalledGame() : GameFixture(kFrame) {}
  void SetUp() override;

  // Loads the scene of that build index (or name) and runs one frame.
  void Load(int index);
  void Load(std::string_view name) { Load(engine_->Scenes().IndexOf(name)); }

  std::shared_ptr<const content::GameContent> content_;
  engine::Engine* engine_ = nullptr;
};

}  // namespace game::testing
