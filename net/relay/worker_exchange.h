#pragma once
// What a relay's worker threads post each other: events of a client that one worker's socket
// holds and another worker serves, what the serving worker sends that client, and hand-overs.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "net/relay/relay.h"
#include "net/transport/transport.h"

namespace net {

struct WorkerPost {
  enum class Kind : std::uint8_t {
    Event,  // origin -> server: what the client's link reported
    Send,  // server -> origin: bytes for clients of the origin's socket
    Disconnect,  // server -> origin: close the client's link
    Adopt,  // -> the new server of a client
    Route,  // -> origin: the client is served by `worker` now
  };
  Kind kind = Kind::Event;
  std::size_t origin = 0;  // the worker whose socket holds the client
  PeerId peer = kNoPeer;  // the client as the origin's socket names it
  std::vector<PeerId> peers;  // of a Send: every client of the origin that takes `bytes`
  TransportEvent::Kind event = TransportEvent::Kind::Received;
  Channel channel = Channel::Reliable;
  CloseReason reason = CloseReason::None;
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  std::shared_ptr<const HandedOver> state;  // of an Adopt
  std::shared_ptr<std::atomic<std::size_t>> queued;  // the client's backlog, kept by its origin
  std::size_t worker = 0;  // of a Route
};

class WorkerExchange {
 public:
  explicit WorkerExchange(std::size_t workers);
  ~WorkerExchange();
  WorkerExchange(const WorkerExchange&) = delete;
  WorkerExchange& operator=(const WorkerExchange&) = delete;
  std::size_t Workers() const { return boxes_.size(); }
  // Readable while worker `self` has posts waiting, for waiting on it beside a socket.
  int WakeHandle(std::size_t self) const { return boxes_.at(self)->wake; }
  // Appends `posts` to worker `to`'s mailbox, in order, and clears them.
  void Post(std::size_t to, std::vector<WorkerPost>& posts);
  // Moves everything posted to `self` into `out` (cleared first), in the order it came.
  void Take(std::size_t self, std::vector<WorkerPost>& out);

 private:
  struct Mailbox {
    std::mutex mutex;
    std::vector<WorkerPost> posts;
    int wake = -1;  // an event counter, signalled when posts arrive in an empty mailbox
  };
  std::vector<std::unique_ptr<Mailbox>> boxes_;
};

}  // namespace net
