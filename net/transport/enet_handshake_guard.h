#pragma once
// Bounds the half-open handshakes of a listening ENet host: connection requests that were
// answered but not acknowledged yet each hold a peer slot, so a flood of them from one address
// would lock every newcomer out. The guard sees each request before the host does, drops the
// ones over a source's share, makes the oldest give way when a host's share or the total is
// spent (if it has waited a while; else the new one is dropped), and expires each one quickly.
// The shares of a host and of all may be counted with the guards of other hosts on the same
// port (a ledger they share), so that they hold across every socket of the port.
#include <enet/enet.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/transport/handshake_ledger.h"

namespace net {

struct HandshakeBounds {
  std::size_t perSource = 4;  // one host and port (the kernel gives a source one socket of a port)
  std::size_t perHost = 1024;
  std::size_t total = 1024;
  std::uint32_t timeoutMs = 2000;
  // Younger than this, a request never gives way: a burst of honest ones beyond a bound has its
  // newest dropped (their clients ask again) instead of pushing each other out.
  std::uint32_t graceMs = 250;
  // With a shared ledger: requests a socket may always have waiting whatever the shared counts
  // say, so that a socket whose port is flooded through the others still lets newcomers in (and
  // has requests of its own to give way later).
  std::size_t ownFloor = 4;
};

class HandshakeGuard {
 public:
  // `shared` counts the requests of every guard of the port (null: this guard's alone).
  explicit HandshakeGuard(HandshakeBounds bounds, std::shared_ptr<HandshakeLedger> shared = nullptr);
  ~HandshakeGuard();
  HandshakeGuard(const HandshakeGuard&) = delete;
  HandshakeGuard& operator=(const HandshakeGuard&) = delete;

  // Called for every datagram the host receives, before the host reads it: true drops it.
  // `admitted` tells whether it was a new connection request let through.
  bool Intercept(ENetHost& host, bool& admitted);
  // The host finished a handshake with `peer`: it is pending no more.
  void Completed(const ENetPeer& peer);
  // Forgets the requests that waited past the time-out (also done at each request).
  void Expire(ENetHost& host);

  std::size_t Pending() const { return pending_.size(); }
  std::uint64_t Refused() const { return refused_.load(std::memory_order_relaxed); }  // any thread may ask

 private:
  struct Request {
    ENetAddress address;
    std::uint32_t connectId = 0;
    std::uint32_t since = 0;  // the host's service time, ms
  };
  // Forgets request `index` and resets the half-open peer that holds its slot, if any.
  void GiveWay(ENetHost& host, std::size_t index);
  void Forget(std::size_t index);

  HandshakeBounds bounds_;
  bool shared_ = false;
  std::shared_ptr<HandshakeLedger> ledger_;
  std::vector<Request> pending_;  // oldest first
  std::atomic<std::uint64_t> refused_{0};
};

}  // namespace net
