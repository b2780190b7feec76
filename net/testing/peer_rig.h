#pragma once
// Engine peers on the in-process network: each one an engine instance with its own client
// package, each started frame by frame through its own frame driver on the rig's virtual clock,
// together with the relay. The game's match harness builds on this.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/frame_driver.h"
#include "net/package/network_client.h"
#include "net/testing/loopback_rig.h"

namespace net::testing {

class PeerRig : public LoopbackRig {
 public:
  // Every peer's engine gets `platform` (its files; its clock is never read: frames are virtual).
  explicit PeerRig(std::uint64_t seed = 1, RelayOptions options = {}, engine::Platform platform = {});
  ~PeerRig();

  // A new engine instance whose client package reaches this rig's relay. `setup` runs before
  // the first frame (create further modules, register component types and templates there).
  engine::Engine& AddPeer(const std::function<void(engine::Engine&)>& setup = {});
  engine::Engine& Peer(std::size_t i) { return *peers_.at(i).engine; }
  static NetworkClient& Net(engine::Engine& e) { return e.Get<NetworkClient>(); }
  std::size_t PeerCount() const { return peers_.size(); }
  const engine::Platform& Platform() const { return platform_; }

  // Connects a peer and joins (or creates) `room`, stepping until it is in.
  void ConnectAndJoin(engine::Engine& peer, const std::string& playerName, const std::string& room,
                      const RoomOptions& options = {});

 private:
  struct EnginePeer {
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::FrameDriver> driver;
  };
  engine::Platform platform_;
  std::vector<EnginePeer> peers_;
};

}  // namespace net::testing
