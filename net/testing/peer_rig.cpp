/*
 * Runs whole engines as clients of the loopback relay. One stepper, registered at construction,
 * ticks every peer's frame driver by the rig's dt, so the base class's Step, Run and RunUntil
 * drive the engines too. AddPeer builds an engine and points its client package at the rig's
 * network; ConnectAndJoin then takes it into a room, stepping all peers while it waits.
 */
#include "net/testing/peer_rig.h"

#include <stdexcept>

#include "net/package/client_modules.h"

namespace net::testing {

PeerRig::PeerRig(std::uint64_t seed, RelayOptions options, engine::Platform platform)
    : LoopbackRig(seed, options), platform_(std::move(platform)) {
  AddStepper([this](double, double dt) {
    for (EnginePeer& p : peers_) {
      p.driver->SetPacing(engine::FramePacing::Virtual(dt));
      p.driver->Tick();
    }
  });
}

// peers_ goes before the base class is torn down, so the engines end while the network and relay
// still exist.
PeerRig::~PeerRig() = default;

engine::Engine& PeerRig::AddPeer(const std::function<void(engine::Engine&)>& setup) {
  engine::EngineOptions options;
  options.seed = peers_.size() + 1;
  options.platform = platform_;
  options.logPrefix = "[peer " + std::to_string(peers_.size() + 1) + "] ";
  options.echoLog = false;
  auto owned = std::make_unique<engine::Engine>(options);
  engine::Engine& e = *owned;
  peers_.push_back({std::move(owned), std::make_unique<engine::FrameDriver>(e, 0.01)});
  // The peer's clock starts where the rig's is, so both tell the same time.
  if (Now() > 0) {
    // One long catch-up frame: at rig time 2.5 the new engine ticks once by 2.5 s, before its
    // client modules are installed.
    peers_.back().driver->SetPacing(engine::FramePacing::Virtual(Now()));
    peers_.back().driver->Tick();
  }
  InstallClientModules(e);
  Net(e).SetTransports(Transports());
  if (setup) setup(e);
  return e;
}

void PeerRig::ConnectAndJoin(engine::Engine& peer, const std::string& playerName, const std::string& room,
                             const RoomOptions& options) {
  NetworkClient& net = Net(peer);
  net.SetPlayerName(playerName);
  if (!net.Connect(Settings("v1.0", playerName))) throw std::runtime_error(net.Core().LastError());
  if (!RunUntil([&] { return net.IsConnected(); })) throw std::runtime_error(playerName + " did not connect");
  if (!net.JoinOrCreateRoom(room, options)) throw std::runtime_error(net.Core().LastError());
  if (!RunUntil([&] { return net.InRoom(); })) throw std::runtime_error(playerName + " did not join " + room);
}

}  // namespace net::testing
