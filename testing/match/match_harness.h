#pragma once
// A whole match in one process: one relay and several peers (engine instances running the
// game's content and settings) on the in-process network, stepped together on a virtual clock.
// A peer either starts the whole game from its menu scene (AddPeer) or is put straight into a
// room on a small map with the round controller's templates, as the connect menu would enter it
// (JoinRoom).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/relay/relay.h"
#include "testing/match/peer.h"
#include "testing/match/room_spec.h"

namespace content {
struct GameContent;
}

namespace net::testing {
class PeerRig;
}

namespace game::testing {

struct PeerOptions {
  int screenWidth = 1280;
  int screenHeight = 720;
  // Runs before the menu scene loads: fill the store, change settings.
  std::function<void(engine::Engine&)> beforeStart;
  // Connect to this port instead of the relay's (a port where no relay listens: a relay that
  // is down).
  int relayPort = -1;
  // False: the service address stays the game's default, where this harness has no relay (tests
  // of the content alone).
  bool reachRelay = true;
  // The scene loaded first (in the next frame); none when negative.
  int startScene = 0;
};

// The game's content from `assetRoot`, every component type it names registered; throws when
// it does not load.
std::shared_ptr<const content::GameContent> LoadGameContent(const std::string& assetRoot);

class MatchHarness {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  explicit MatchHarness(std::uint64_t seed = 1, double frameSeconds = kFrameSeconds, net::RelayOptions relay = {});
  ~MatchHarness();
  MatchHarness(const MatchHarness&) = delete;
  MatchHarness& operator=(const MatchHarness&) = delete;

  // A new peer running the game's content (loaded once per harness); its start scene (the menu
  // by default) loads in the next frame.
  Peer& AddPeer(const PeerOptions& options = {});
  // A new peer that joins the room `kTestRoomName` as `playerName` and enters its map; runs
  // until its round controller has finished its start-up (throws when it does not).
  Peer& JoinRoom(const std::string& playerName, const RoomSpec& spec = {});
  Peer& operator[](std::size_t i) { return *peers_.at(i); }
  // The peer driving this engine instance (throws for one the harness does not own).
  Peer& PeerOf(const engine::Engine& engine);
  std::size_t PeerCount() const { return peers_.size(); }

  // Frames of FrameSeconds() for every peer and the relay.
  void Frames(int count);
  void Advance(double seconds);
  // Runs frames until `done` holds; false when `maxSeconds` of virtual time pass first.
  bool RunUntil(const std::function<bool()>& done, double maxSeconds = 10);
  // Focuses the n-th text field (from 1) of `peer`, erases its text and types `text`; runs the
  // frames that takes. False when there is no such field.
  bool EnterText(Peer& peer, int field, std::string_view text);
  // Presses the control and runs `frames` frames; false when it is not drawn or disabled.
  bool PressAndRun(Peer& peer, std::string_view label, int frames = 2);
  // Runs until `peer` draws a control showing `label`.
  bool RunUntilShown(Peer& peer, std::string_view label, double maxSeconds = 10);
  double Now() const;
  double FrameSeconds() const { return frameSeconds_; }

  net::testing::PeerRig& Rig() { return *rig_; }
  const std::shared_ptr<const content::GameContent>& Content();

 private:
  double frameSeconds_;
  std::shared_ptr<const content::GameContent> content_;
  std::unique_ptr<net::testing::PeerRig> rig_;
  std::vector<std::unique_ptr<Peer>> peers_;
};

}  // namespace game::testing
