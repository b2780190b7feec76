#pragma once
// Bounds the half-open handshakes of a listening ENet host: connection requests that were
// answered but not acknowledged yet each hold a peer slot, so a flood of them from one address
// would lock every newcomer out. The guard sees each request before the host does, drops the
// ones over a source's share, makes the oldest give way when a host's share or the total is
// spent (if it has waited a while; else the new one is dropped), and expires each one quickly.
#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace net {

struct HandshakeBounds {
  std::size_t perSource = 4;  // one host and port
  std::size_t perHost = 1024;
  std::size_t total = 1024;
  std::uint32_t timeoutMs = 2000;
  // Younger than this, a request never gives way: a burst of honest ones beyond a bound has its
  // newest dropped (their clients ask again) instead of pushing each other out.
  std::uint32_t graceMs = 250;
};

class HandshakeGuard {
 public:
  explicit HandshakeGuard(HandshakeBounds bounds) : bounds_(bounds) {}

  // Called for every datagram the host receives, before the host reads it: true drops it.
  bool Intercept(ENetHost& host);
  // The host finished a handshake with `peer`: it is pending no more.
  void Completed(const ENetPeer& peer);

  std::size_t Pending() const { return pending_.size(); }
  std::uint64_t Refused() const { return refused_; }

 private:
  struct Request {
    ENetAddress address;
    std::uint32_t connectId = 0;
    std::uint32_t since = 0;  // the host's service time, ms
  };
  // Forgets request `index` and resets the half-open peer that holds its slot, if any.
  void GiveWay(ENetHost& host, std::size_t index);

  HandshakeBounds bounds_;
  std::vector<Request> pending_;
  std::uint64_t refused_ = 0;
};

}  // namespace net
