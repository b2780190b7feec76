/*
 * Lets a worker serve clients whose sockets belong to other workers as if they were its own. Ids
 * with kRemoteBit name clients held elsewhere, kept in `remote_`, while `away_` lists local
 * clients that another worker serves. TakePosts applies what other workers have posted; PollEach
 * then visits the events it queued, followed by local ones, and forwards those of clients in
 * `away_`. Output for a remote client becomes a post to its origin, sent on with the next Flush.
 */
#include "net/relay/worker_transport.h"

namespace net {

namespace {
// How often (in flushes) the backlog of every client served elsewhere is read again, beyond
// each time something is sent to it.
constexpr std::size_t kBacklogRefreshFlushes = 64;
}  // namespace

WorkerTransport::WorkerTransport(Transport& local, WorkerExchange& exchange, std::size_t self)
    : local_(local),
      exchange_(exchange),
      self_(self),
      outgoing_(exchange.Workers()),
      remotePeers_(exchange.Workers()) {}

// Calls `adopt` for each client handed to this worker, with the id it goes by here: its own id
// when it comes home, a new remote one otherwise.
void WorkerTransport::TakePosts(const AdoptFn& adopt) {
  exchange_.Take(self_, taken_);
  // Posts are handled from a copy: adopting may hand a client on and post again.
  std::vector<WorkerPost> posts;
  posts.swap(taken_);
  for (WorkerPost& post : posts) {
    switch (post.kind) {
      case WorkerPost::Kind::Event: OnEvent(post); break;
      case WorkerPost::Kind::Send:
        local_.SendToEach(post.peers, post.channel, *post.bytes);
        // Only the origin can see the socket's backlog, so it publishes the new figure for the
        // serving worker after each send.
        for (PeerId peer : post.peers)
          if (auto it = away_.find(peer); it != away_.end()) Refresh(peer, it->second);
        break;
      case WorkerPost::Kind::Disconnect:
        local_.Disconnect(post.peer, post.reason);
        away_.erase(post.peer);
        break;
      case WorkerPost::Kind::Route:
        if (auto it = away_.find(post.peer); it != away_.end()) it->second.worker = post.worker;
        break;
      case WorkerPost::Kind::Adopt: {
        PeerId id = post.peer;
        if (post.origin == self_) {
          away_.erase(post.peer);  // back home
        } else {
          id = kRemoteBit | nextRemote_;
          // Keeps to 31 bits and skips 0: after 0x7FFFFFFF comes 1.
          nextRemote_ = nextRemote_ >= 0x7FFFFFFFu ? 1 : nextRemote_ + 1;
          remote_[id] =
              Remote{.origin = post.origin, .peer = post.peer, .source = post.state->source, .queued = post.queued};
          remoteIds_[Key(post.origin, post.peer)] = id;
        }
        // The client is served here again, so its events must no longer be passed on.
        moved_.erase(Key(post.origin, post.peer));
        adopt(id, *post.state);
        break;
      }
    }
  }
  posts.clear();
  if (taken_.empty()) taken_.swap(posts);  // keeps the capacity
}

// Queues a forwarded event for PollEach under the client's id here. If the client has moved on,
// the post follows it; if it is not known at all, the event is dropped.
void WorkerTransport::OnEvent(WorkerPost& post) {
  const std::uint64_t key = Key(post.origin, post.peer);
  PeerId id = kNoPeer;
  if (post.origin == self_) {
    if (!away_.count(post.peer)) id = post.peer;  // came back home with events still in flight
  } else if (auto it = remoteIds_.find(key); it != remoteIds_.end()) {
    id = it->second;
  }
  if (id == kNoPeer) {
    // Say worker 1 served a client of worker 0 and gave it to worker 2: events that 0 posted to 1
    // before learning of this go on to 2. Disconnected is a client's last event, so the entry goes
    // with it.
    if (auto it = moved_.find(key); it != moved_.end()) {
      const std::size_t to = it->second;
      if (post.event == TransportEvent::Kind::Disconnected) moved_.erase(it);
      To(to).push_back(std::move(post));
    }
    return;
  }
  TransportEvent e;
  e.kind = post.event;
  e.peer = id;
  e.channel = post.channel;
  e.reason = post.reason;
  if (post.bytes) e.data = *post.bytes;
  pending_.push_back(std::move(e));
}

void WorkerTransport::Forward(std::size_t to, std::size_t origin, PeerId peer, const TransportEventView& e) {
  WorkerPost post;
  post.kind = WorkerPost::Kind::Event;
  post.origin = origin;
  post.peer = peer;
  post.event = e.kind;
  post.channel = e.channel;
  post.reason = e.reason;
  // The post outlives the view, so the data is copied. An event without data leaves `bytes` null,
  // which OnEvent checks for.
  if (!e.data.empty()) post.bytes = std::make_shared<const std::vector<std::uint8_t>>(e.data.begin(), e.data.end());
  To(to).push_back(std::move(post));
}

// Gives a client to worker `to`. The socket stays with its origin: a local client is marked in
// `away_`, while for a remote one this worker drops out and tells the origin of the new route.
void WorkerTransport::HandTo(std::size_t to, PeerId peer, HandedOver state) {
  // What was sent to the client so far goes first.
  Flush();
  WorkerPost adopt;
  adopt.kind = WorkerPost::Kind::Adopt;
  adopt.state = std::make_shared<const HandedOver>(std::move(state));
  std::vector<WorkerPost> posts;
  if (auto it = remote_.find(peer); it != remote_.end()) {
    const Remote r = it->second;
    remote_.erase(it);
    remoteIds_.erase(Key(r.origin, r.peer));
    if (r.origin != to) moved_[Key(r.origin, r.peer)] = to;
    adopt.origin = r.origin;
    adopt.peer = r.peer;
    adopt.queued = r.queued;
    posts.push_back(std::move(adopt));
    // Adopt reaches the new server's mailbox before the origin hears of the route, so events the
    // origin then sends there cannot overtake it.
    exchange_.Post(to, posts);
    if (r.origin != to) {
      WorkerPost route;
      route.kind = WorkerPost::Kind::Route;
      route.peer = r.peer;
      route.worker = to;
      posts.push_back(std::move(route));
      exchange_.Post(r.origin, posts);
    }
    return;
  }
  Away& away = away_[peer];
  away.worker = to;
  // Written by the origin and read by the serving worker; starting from the present backlog spares
  // that worker a false 0 before the first refresh.
  away.queued = std::make_shared<std::atomic<std::size_t>>(local_.QueuedBytes(peer));
  adopt.origin = self_;
  adopt.peer = peer;
  adopt.queued = away.queued;
  posts.push_back(std::move(adopt));
  exchange_.Post(to, posts);
}

void WorkerTransport::Poll(std::vector<TransportEvent>& events) {
  PollEach([&](const TransportEventView& e) {
    events.push_back(TransportEvent{.kind = e.kind,
                                    .peer = e.peer,
                                    .channel = e.channel,
                                    .data = {e.data.begin(), e.data.end()},
                                    .reason = e.reason});
  });
}

void WorkerTransport::PollEach(const TransportVisitor& visit) {
  if (!pending_.empty()) {
    std::vector<TransportEvent> events;
    // Swapped out first, so the loop does not depend on `pending_` staying unchanged during the
    // visits.
    events.swap(pending_);
    for (const TransportEvent& e : events) {
      if (e.kind == TransportEvent::Kind::Disconnected && (e.peer & kRemoteBit) != 0) {
        if (auto it = remote_.find(e.peer); it != remote_.end()) {
          remoteIds_.erase(Key(it->second.origin, it->second.peer));
          remote_.erase(it);
        } else {
          continue;  // closed here meanwhile
        }
      }
      visit(
          TransportEventView{.kind = e.kind, .peer = e.peer, .channel = e.channel, .data = e.data, .reason = e.reason});
    }
  }
  local_.PollEach([&](const TransportEventView& e) {
    if (away_.empty()) return visit(e);
    auto it = away_.find(e.peer);
    if (it == away_.end()) return visit(e);
    // Forwarded instead of visited, since another worker serves this client.
    Forward(it->second.worker, self_, e.peer, e);
    if (e.kind == TransportEvent::Kind::Disconnected) away_.erase(it);
  });
}

bool WorkerTransport::Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
  return SendToEach(std::span<const PeerId>(&peer, 1), channel, bytes) == 1;
}

// Groups remote clients by origin, with one copy of the bytes for them all: three clients of
// worker 2 and one of worker 0 make two posts sharing one buffer. Remote clients count as sent
// once posted; unknown remote ids are skipped and not counted.
std::size_t WorkerTransport::SendToEach(std::span<const PeerId> peers, Channel channel,
                                        std::span<const std::uint8_t> bytes) {
  if (remote_.empty()) return local_.SendToEach(peers, channel, bytes);
  localPeers_.clear();
  bool anyRemote = false;
  std::size_t sent = 0;
  for (PeerId peer : peers) {
    if ((peer & kRemoteBit) == 0) {
      localPeers_.push_back(peer);
      continue;
    }
    auto it = remote_.find(peer);
    if (it == remote_.end()) continue;
    remotePeers_[it->second.origin].push_back(it->second.peer);
    anyRemote = true;
    ++sent;
  }
  if (anyRemote) {
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    for (std::size_t origin = 0; origin < remotePeers_.size(); ++origin) {
      if (remotePeers_[origin].empty()) continue;
      WorkerPost send;
      send.kind = WorkerPost::Kind::Send;
      send.peers = std::move(remotePeers_[origin]);
      send.channel = channel;
      send.bytes = shared;
      To(origin).push_back(std::move(send));
      // A moved-from vector has no promised content, so it is set empty for the next call.
      remotePeers_[origin] = {};
    }
  }
  if (!localPeers_.empty()) sent += local_.SendToEach(localPeers_, channel, bytes);
  return sent;
}

// A remote id is forgotten at once, before the origin has closed the link, so events of it that
// OnEvent gets later find no entry here.
void WorkerTransport::Disconnect(PeerId peer, CloseReason reason) {
  auto it = remote_.find(peer);
  if (it == remote_.end()) return local_.Disconnect(peer, reason);
  WorkerPost close;
  close.kind = WorkerPost::Kind::Disconnect;
  close.peer = it->second.peer;
  close.reason = reason;
  To(it->second.origin).push_back(std::move(close));
  remoteIds_.erase(Key(it->second.origin, it->second.peer));
  remote_.erase(it);
}

void WorkerTransport::Flush() {
  local_.Flush();
  // Runs on flush 64, 128 and so on: a backlog shrinks without any send, and the serving worker
  // would otherwise keep reading an old figure.
  if (++flushes_ % kBacklogRefreshFlushes == 0)
    for (auto& [peer, away] : away_) Refresh(peer, away);
  for (std::size_t to = 0; to < outgoing_.size(); ++to) exchange_.Post(to, outgoing_[to]);
}

void WorkerTransport::Refresh(PeerId peer, Away& away) {
  // Relaxed order is enough, as the number stands alone and guards no other data.
  away.queued->store(local_.QueuedBytes(peer), std::memory_order_relaxed);
}

// For a remote client this is the figure its origin last published, which can lag behind the
// socket.
std::size_t WorkerTransport::QueuedBytes(PeerId peer) const {
  auto it = remote_.find(peer);
  if (it == remote_.end()) return local_.QueuedBytes(peer);
  return it->second.queued ? it->second.queued->load(std::memory_order_relaxed) : 0;
}

// A remote client's socket is not within reach here, so its address came with the Adopt.
std::string WorkerTransport::PeerAddress(PeerId peer) const {
  auto it = remote_.find(peer);
  return it == remote_.end() ? local_.PeerAddress(peer) : it->second.source;
}

}  // namespace net
