#pragma once
// The transport one worker's relay sees: the clients of the worker's own socket, and the
// clients that other workers' sockets hold while this worker serves them (named by peer ids
// with the high bit set). A client never reconnects to change workers: the worker whose socket
// holds it passes its traffic on to the worker serving it, and sends what that one sends it.
#include <functional>
#include <unordered_map>

#include "net/relay/worker_exchange.h"

namespace net {

class WorkerTransport final : public Transport {
 public:
  // `local` must outlive this; its peer ids must leave the high bit clear.
  WorkerTransport(Transport& local, WorkerExchange& exchange, std::size_t self);

  using AdoptFn = std::function<void(PeerId peer, const HandedOver& state)>;
  // Handles what the other workers posted: sends and closes for this worker's clients at once,
  // clients handed to this worker through `adopt`, events of served clients at the next poll.
  void TakePosts(const AdoptFn& adopt);
  // Worker `to` serves `peer` from now on (its relay is told through an Adopt post).
  void HandTo(std::size_t to, PeerId peer, HandedOver state);
  std::size_t Self() const { return self_; }
  // Clients of other sockets this worker serves.
  std::size_t ServedForOthers() const { return remote_.size(); }

  PeerId Connect(std::string_view host, std::uint16_t port) override { return local_.Connect(host, port); }
  void Poll(std::vector<TransportEvent>& events) override;
  void PollEach(const TransportVisitor& visit) override;
  bool Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override;
  std::size_t SendToEach(std::span<const PeerId> peers, Channel channel, std::span<const std::uint8_t> bytes) override;
  void Disconnect(PeerId peer, CloseReason reason) override;
  void Flush() override;
  std::size_t QueuedBytes(PeerId peer) const override;
  std::string PeerAddress(PeerId peer) const override;
  std::uint16_t LocalPort() const override { return local_.LocalPort(); }

 private:
  static constexpr PeerId kRemoteBit = 0x80000000u;
  struct Remote {  // a client of another worker's socket, served here
    std::size_t origin = 0;
    PeerId peer = kNoPeer;  // as the origin names it
    std::string source;
    std::shared_ptr<std::atomic<std::size_t>> queued;
  };
  struct Away {  // a client of this socket, served by another worker
    std::size_t worker = 0;
    std::shared_ptr<std::atomic<std::size_t>> queued;
  };
  static std::uint64_t Key(std::size_t origin, PeerId peer) { return (std::uint64_t{origin} << 32) | peer; }
  std::vector<WorkerPost>& To(std::size_t worker) { return outgoing_[worker]; }
  void Forward(std::size_t to, std::size_t origin, PeerId peer, const TransportEventView& e);
  void OnEvent(WorkerPost& post);
  void Refresh(PeerId peer, Away& away);

  Transport& local_;
  WorkerExchange& exchange_;
  std::size_t self_;
  PeerId nextRemote_ = 1;
  std::unordered_map<PeerId, Remote> remote_;  // by this worker's id of it
  std::unordered_map<std::uint64_t, PeerId> remoteIds_;  // by origin and the origin's id
  std::unordered_map<PeerId, Away> away_;
  // Served clients handed on: their events still in flight here follow them.
  std::unordered_map<std::uint64_t, std::size_t> moved_;
  std::vector<std::vector<WorkerPost>> outgoing_;  // by worker, posted at each flush
  std::vector<TransportEvent> pending_;  // of served clients, for the next poll
  std::vector<WorkerPost> taken_;
  std::vector<PeerId> localPeers_;
  std::vector<std::vector<PeerId>> remotePeers_;  // by origin
  std::size_t flushes_ = 0;
};

}  // namespace net
