/*
 * Keeps a total and a per-bucket count with relaxed atomics and no lock. Each successful TryAdd,
 * and each Add, needs one Remove with the same host, or the counts drift.
 */
#include "net/transport/handshake_ledger.h"

namespace net {

namespace {
// One more unless the count is at `bound` already; true when counted.
bool IncrementBelow(std::atomic<std::size_t>& count, std::size_t bound) {
  std::size_t now = count.load(std::memory_order_relaxed);
  while (now < bound)
    if (count.compare_exchange_weak(now, now + 1, std::memory_order_relaxed)) return true;
  return false;
}
}  // namespace

bool HandshakeLedger::TryAdd(std::uint32_t host, std::size_t perHost, std::size_t total) {
  if (!IncrementBelow(total_, total)) return false;
  if (IncrementBelow(Bucket(host), perHost)) return true;
  // The total was taken first, so a full bucket must give it back; until then other threads see it
  // one too high.
  total_.fetch_sub(1, std::memory_order_relaxed);
  return false;
}

void HandshakeLedger::Add(std::uint32_t host) {
  total_.fetch_add(1, std::memory_order_relaxed);
  Bucket(host).fetch_add(1, std::memory_order_relaxed);
}

void HandshakeLedger::Remove(std::uint32_t host) {
  total_.fetch_sub(1, std::memory_order_relaxed);
  Bucket(host).fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace net
