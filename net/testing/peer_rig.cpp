#include "net/testing/peer_rig.h"

#include <stdexcept>

namespace net::testing {

PeerRig::PeerRig(std::uint64_t seed, RelayOptions options) : LoopbackRig(seed, options) {
  AddStepper([this](double, double dt) {
    for (auto& p : peers_) p->Step(dt);
  });
}

PeerRig::~PeerRig() = default;

engine::Engine& PeerRig::AddPeer(const std::function<void(engine::Engine&)>& setup) {
  engine::EngineOptions options;
  options.seed = peers_.size() + 1;
  options.logPrefix = "[peer " + std::to_string(peers_.size() + 1) + "] ";
  options.echoLog = false;
  peers_.push_back(std::make_unique<engine::Engine>(options));
  engine::Engine& e = *peers_.back();
  // The peer's clock starts where the rig's is, so both tell the same time.
  if (Now() > 0) e.Step(Now());
  Net(e).SetTransports(Transports());
  if (setup) setup(e);
  return e;
}

void PeerRig::ConnectAndJoin(engine::Engine& peer, const std::string& playerName, const std::string& room,
                             const RoomOptions& options) {
  NetworkClient& net = Net(peer);
  net.SetPlayerName(playerName);
  net.Connect(Settings("v1.0", playerName));
  if (!RunUntil([&] { return net.IsConnected(); })) throw std::runtime_error(playerName + " did not connect");
  net.JoinOrCreateRoom(room, options);
  if (!RunUntil([&] { return net.InRoom(); })) throw std::runtime_error(playerName + " did not join " + room);
}

}  // namespace net::testing
