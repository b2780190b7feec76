#pragma once
// One worker of a relay process: its own listening transport, and a relay serving the rooms it
// holds. The workers share a room directory, so each lists every room, and a client that asks
// a worker for a room another worker holds is served there without reconnecting.
#include <memory>
#include <string>

#include "net/relay/relay.h"
#include "net/relay/worker_transport.h"

namespace net {

struct RelayWorkerSetup {
  std::size_t index = 0;
  std::string relayId = "relay";  // names this process's workers in the directory ("relayId/index")
  RoomDirectory* directory = nullptr;  // shared by every worker (and perhaps other relays)
  // Its directory, holder, handOff and locate are the worker's: a holder is "relayId/index",
  // and another relay's id is the address its clients reach it at.
  RelayOptions relay;
};

class RelayWorker {
 public:
  // `local` (the worker's listening transport) and `exchange` must outlive the worker.
  RelayWorker(Transport& local, WorkerExchange& exchange, RelayWorkerSetup setup, RelayLog log = {});
  RelayWorker(const RelayWorker&) = delete;
  RelayWorker& operator=(const RelayWorker&) = delete;
  // What other workers posted, then one relay step.
  void Step(double now);
  Relay& GetRelay() { return *relay_; }
  WorkerTransport& Link() { return link_; }
  const std::string& Holder() const { return holder_; }
  // The worker named by `holder` when it is one of this process's, or -1.
  static long WorkerOf(std::string_view holder, std::string_view relayId);

 private:
  WorkerTransport link_;
  std::string holder_;
  std::unique_ptr<Relay> relay_;
};

}  // namespace net
