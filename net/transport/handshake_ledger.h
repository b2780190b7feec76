#pragma once
// The half-open handshakes of several listening hosts on one port (a relay's worker sockets),
// counted together, so that the bounds of a source host and of all hold across every socket
// whichever one the kernel gives a request to. Lock-free: a total, and a count per bucket of
// source hosts (hosts that share a bucket share its count, which only makes the bound stricter).
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace net {

class HandshakeLedger {
 public:
  // Counts one more from `host` unless that would take the host's count past `perHost` or the
  // total past `total`; true when counted.
  bool TryAdd(std::uint32_t host, std::size_t perHost, std::size_t total);
  // Counts one more from `host` whatever the bounds.
  void Add(std::uint32_t host);
  void Remove(std::uint32_t host);
  std::size_t Total() const { return total_.load(std::memory_order_relaxed); }
  std::size_t OfHost(std::uint32_t host) const { return Bucket(host).load(std::memory_order_relaxed); }

 private:
  static constexpr std::size_t kBuckets = 4096;
  std::atomic<std::size_t>& Bucket(std::uint32_t host) { return byHost_[Index(host)]; }
  const std::atomic<std::size_t>& Bucket(std::uint32_t host) const { return byHost_[Index(host)]; }
  static std::size_t Index(std::uint32_t host) { return (host * 2654435761u) >> 20; }

  std::atomic<std::size_t> total_{0};
  std::array<std::atomic<std::size_t>, kBuckets> byHost_{};
};

}  // namespace net
