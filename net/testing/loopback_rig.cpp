/*
 * Ties a relay, an in-process network and bare clients to one virtual clock. Time moves only in
 * Step; Run and the helpers that wait for a connection or a room reach it in a loop. Those helpers
 * build on one another, from a bare client to a connected one to one in a room, and throw when the
 * awaited state does not come. The relay's log lines are kept for RelayLogged to search.
 */
#include "net/testing/loopback_rig.h"

#include <stdexcept>

namespace net::testing {

CoreClient::CoreClient(TransportFactory transports)
    : core_(std::move(transports), [this](const ClientEvent& e) {
        // Recorded before the hook runs, so onEvent already finds the event at the end of
        // Events().
        events_.push_back(e);
        if (onEvent) onEvent(e);
      }) {}

const RoomState& CoreClient::Room() const {
  const RoomState* room = core_.Room();
  if (room == nullptr) throw std::logic_error("not in a room");
  return *room;
}

const Player& CoreClient::PlayerOf(std::int32_t actor) const {
  const Player* p = core_.FindPlayer(actor);
  if (p == nullptr) throw std::logic_error("no player " + std::to_string(actor));
  return *p;
}

LoopbackRig::LoopbackRig(std::uint64_t seed, RelayOptions options) : network_(seed) {
  listener_ = network_.Listen(kPort);
  relay_ =
      std::make_unique<Relay>(*listener_, options, [this](std::string_view line) { relayLog_.emplace_back(line); });
}

// The relay works on *listener_ and logs into relayLog_, so it is destroyed while both still
// exist, after the clients.
LoopbackRig::~LoopbackRig() {
  clients_.clear();
  relay_.reset();
}

bool LoopbackRig::RelayLogged(std::string_view text) const {
  for (const std::string& line : relayLog_)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TransportFactory LoopbackRig::Transports() {
  return [this] { return network_.CreateClient(); };
}

ClientSettings LoopbackRig::Settings(std::string gameVersion, std::string playerName) const {
  ClientSettings s;
  s.host = "loopback";
  s.port = kPort;
  s.gameVersion = std::move(gameVersion);
  s.playerName = std::move(playerName);
  return s;
}

CoreClient& LoopbackRig::AddClient() {
  // Held through a unique_ptr, so the returned reference stays good when clients_ grows.
  clients_.push_back(std::make_unique<CoreClient>(Transports()));
  return *clients_.back();
}

CoreClient& LoopbackRig::AddConnectedClient(std::string playerName, std::string gameVersion) {
  CoreClient& c = AddClient();
  c->Connect(Settings(std::move(gameVersion), std::move(playerName)));
  if (!RunUntil([&] { return c->IsConnected(); })) throw std::runtime_error("client did not connect");
  return c;
}

CoreClient& LoopbackRig::AddClientInRoom(std::string playerName, const std::string& room, const RoomOptions& options) {
  CoreClient& c = AddConnectedClient(std::move(playerName));
  c->JoinOrCreate(room, options);
  if (!RunUntil([&] { return c->InRoom(); })) throw std::runtime_error("client did not join " + room);
  return c;
}

void LoopbackRig::Step(double dt) {
  now_ += dt;
  network_.AdvanceTo(now_);
  if (!relayHalted_) relay_->Step(now_);
  for (auto& s : steppers_) s(now_, dt);
  for (auto& c : clients_) c->Core().Update(now_);
}

void LoopbackRig::Run(double seconds, double dt) {
  // Whole ticks only: Run(1.0, 0.3) takes four and moves the clock by 1.2. dt must be above zero
  // or the loop never ends.
  for (double t = 0; t < seconds; t += dt) Step(dt);
}

}  // namespace net::testing
