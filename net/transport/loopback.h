#pragma once
// An in-process network for tests: listening and client transports that live in one process and
// exchange messages on a virtual clock. The unreliable channel suffers seeded latency, jitter,
// loss and reordering; the reliable channel has the latency only, keeps order and loses nothing.
#include <cstdint>
#include <memory>

#include "net/transport/transport.h"

namespace net {

struct LinkConditions {
  double latency = 0.0;  // one way, seconds
  double jitter = 0.0;  // extra delay drawn in [0, jitter) for unreliable messages
  double loss = 0.0;  // probability that an unreliable message is lost
  double reorder = 0.0;  // probability that an unreliable message is held back behind later ones
  double reorderDelay = 0.05;  // how far a held-back message is delayed
};

class LoopbackNetwork {
 public:
  explicit LoopbackNetwork(std::uint64_t seed = 1);
  ~LoopbackNetwork();
  LoopbackNetwork(const LoopbackNetwork&) = delete;
  LoopbackNetwork& operator=(const LoopbackNetwork&) = delete;

  // A transport that accepts connections at `port` on host "loopback" (or any host name).
  std::unique_ptr<Transport> Listen(std::uint16_t port, std::size_t maxPeers = 4096);
  // A transport that can connect to listening ones.
  std::unique_ptr<Transport> CreateClient();

  // Conditions of every link created from now on, and of the ones that exist.
  void SetConditions(const LinkConditions& conditions);
  const LinkConditions& Conditions() const;

  // The virtual clock; messages become visible to Poll once their delivery time is reached.
  void AdvanceTo(double seconds);
  double Now() const;

  // Bytes sent reliably on every link and not polled yet: what the network holds for readers.
  std::size_t UnreadReliableBytes() const;

  // Messages sent and lost so far on the unreliable channel (for tests of the conditions).
  std::uint64_t UnreliableSent() const;
  std::uint64_t UnreliableLost() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace net
