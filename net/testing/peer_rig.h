#pragma once
// Engine peers on the in-process network: each one an engine instance with its own client
// package, all stepped frame by frame with the relay on one virtual clock. The game's match
// harness builds on this.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "net/package/network_client.h"
#include "net/testing/loopback_rig.h"

namespace net::testing {

class PeerRig : public LoopbackRig {
 public:
  explicit PeerRig(std::uint64_t seed = 1, RelayOptions options = {});
  ~PeerRig();

  // A new engine instance whose client package reaches this rig's relay. `setup` runs before
  // the first frame (register component types and templates there).
  engine::Engine& AddPeer(const std::function<void(engine::Engine&)>& setup = {});
  engine::Engine& Peer(std::size_t i) { return *peers_.at(i); }
  static NetworkClient& Net(engine::Engine& e) { return e.Get<NetworkClient>(); }
  std::size_t PeerCount() const { return peers_.size(); }

  // Connects a peer and joins (or creates) `room`, stepping until it is in.
  void ConnectAndJoin(engine::Engine& peer, const std::string& playerName, const std::string& room,
                      const RoomOptions& options = {});

 private:
  std::vector<std::unique_ptr<engine::Engine>> peers_;
};

}  // namespace net::testing
