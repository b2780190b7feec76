#pragma once
// A bare client over UDP that keeps every event, and the loop that updates several on real time.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "net/client/client_core.h"
#include "net/transport/enet_transport.h"

namespace e2e {

using Clock = std::chrono::steady_clock;

struct UdpClient {
  // Over UDP, or over the transports `transports` makes (the relay's other door).
  explicit UdpClient(net::TransportFactory transports =
                         [] { return std::make_unique<net::EnetTransport>(net::EnetOptions{}); })
      : core(std::move(transports), [this](const net::ClientEvent& e) { events.push_back(e); }) {}
  std::vector<net::ClientEvent> events;
  net::ClientCore core;
  Clock::time_point origin = Clock::now();

  double Now() const { return std::chrono::duration<double>(Clock::now() - origin).count(); }
  // Updates every millisecond until `done` holds or `seconds` pass; the seconds it took, or -1.
  template <class Done>
  double RunUntil(Done done, double seconds) {
    const double start = Now();
    while (Now() - start < seconds) {
      core.Update(Now());
      if (done()) return Now() - start;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
  }
  template <class E>
  std::size_t Count() const {
    std::size_t n = 0;
    for (const net::ClientEvent& e : events) n += std::holds_alternative<E>(e) ? 1 : 0;
    return n;
  }
  template <class E>
  bool Saw() const {
    for (const net::ClientEvent& e : events)
      if (std::holds_alternative<E>(e)) return true;
    return false;
  }
  // How the first event of kind E says the connection ended (empty when there is none).
  template <class E>
  net::ConnectionEnd EndOf() const {
    for (const net::ClientEvent& e : events)
      if (const E* x = std::get_if<E>(&e)) return *x;
    return {};
  }
  template <class E>
  std::string CauseOf() const {
    return EndOf<E>().cause;
  }
};

// Updates every client each millisecond until `done` holds or `seconds` pass.
template <class Done>
bool RunAll(const std::vector<UdpClient*>& clients, Done done, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    for (UdpClient* c : clients) c->core.Update(c->Now());
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace e2e
