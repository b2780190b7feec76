#pragma once
// A relay on the in-process network, stepped on a virtual clock, with clients that connect to
// it. The base of the multiplayer tests and of the game's match harness: engine peers take
// their transports from Transports() and step themselves; CoreClient is a bare protocol client
// that records every event.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/client/client_core.h"
#include "net/relay/relay.h"
#include "net/transport/loopback.h"

namespace net::testing {

// A client core that keeps every event it reported.
class CoreClient {
 public:
  explicit CoreClient(TransportFactory transports);
  ClientCore& Core() { return core_; }
  ClientCore* operator->() { return &core_; }
  std::vector<ClientEvent>& Events() { return events_; }
  // Events of one kind, in order.
  template <class E>
  std::vector<E> Of() const {
    std::vector<E> out;
    for (const ClientEvent& e : events_)
      if (const E* x = std::get_if<E>(&e)) out.push_back(*x);
    return out;
  }
  // The room and its players; these throw when the client is not in a room or has no such player.
  const RoomState& Room() const;
  const Player& PlayerOf(std::int32_t actor) const;
  // Called for every event after it is recorded (tests pause or answer here).
  std::function<void(const ClientEvent&)> onEvent;

 private:
  std::vector<ClientEvent> events_;
  ClientCore core_;
};

class LoopbackRig {
 public:
  static constexpr std::uint16_t kPort = 27960;

  explicit LoopbackRig(std::uint64_t seed = 1, RelayOptions options = {});
  ~LoopbackRig();

  LoopbackNetwork& Network() { return network_; }
  Relay& GetRelay() { return *relay_; }
  // The relay stops without a word, as a process that hangs or is killed: it is no longer
  // stepped, so it neither answers nor closes anything.
  void HaltRelay() { relayHalted_ = true; }
  const std::vector<std::string>& RelayLog() const { return relayLog_; }
  bool RelayLogged(std::string_view text) const;

  // Transports for a client of this rig, and the settings that reach its relay.
  TransportFactory Transports();
  ClientSettings Settings(std::string gameVersion = "v1.0", std::string playerName = {}) const;

  // A bare client stepped by Step.
  CoreClient& AddClient();
  // A client connected (and welcomed) under `gameVersion`.
  CoreClient& AddConnectedClient(std::string playerName, std::string gameVersion = "v1.0");
  // Connected and in `room` (joined or created with `options`).
  CoreClient& AddClientInRoom(std::string playerName, const std::string& room, const RoomOptions& options = {});

  // Something else stepped with every tick, after the relay (engine peers register here).
  void AddStepper(std::function<void(double now, double dt)> stepper) { steppers_.push_back(std::move(stepper)); }

  double Now() const { return now_; }
  // One tick: the network's clock, the relay, the steppers, then every bare client.
  void Step(double dt = 0.01);
  void Run(double seconds, double dt = 0.01);
  // Steps until `done` holds; false if `maxSeconds` pass first.
  template <class Done>
  bool RunUntil(Done done, double maxSeconds = 5.0, double dt = 0.01) {
    for (double t = 0; t < maxSeconds; t += dt) {
      if (done()) return true;
      Step(dt);
    }
    return done();
  }

 private:
  LoopbackNetwork network_;
  std::unique_ptr<Transport> listener_;
  std::vector<std::string> relayLog_;
  std::unique_ptr<Relay> relay_;
  std::vector<std::unique_ptr<CoreClient>> clients_;
  std::vector<std::function<void(double, double)>> steppers_;
  double now_ = 0;
  bool relayHalted_ = false;
};

}  // namespace net::testing
