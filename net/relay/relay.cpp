#include "net/relay/relay.h"

#include <algorithm>
#include <cstdio>

#include "net/protocol/limits.h"
#include "net/relay/relay_impl.h"
#include "net/relay/room_directory.h"

namespace net {

Member* Room::Find(std::int32_t actor) {
  for (Member& m : members)
    if (m.actor == actor) return &m;
  return nullptr;
}

Relay::Relay(Transport& transport, RelayOptions options, RelayLog log)
    : impl_(std::make_unique<Impl>(transport, options, std::move(log))) {}
Relay::~Relay() { impl_->Shutdown(); }

namespace {
// Time-outs are seconds long; looking for them ten times a second is plenty.
constexpr double kTimeoutCheckInterval = 0.1;
// A step takes what arrived in up to a few passes, so that a burst is handled in one step but a
// socket that keeps filling never holds the step forever.
constexpr int kPassesPerStep = 4;
// Events a pass must bring for another pass to follow in the same step (a UDP transport reads
// up to 256 datagrams in one).
constexpr std::uint64_t kFullPassEvents = 128;
// Connections waiting for their hello a relay keeps whatever the relays it shares the bound
// with hold.
constexpr std::size_t kOwnHandshakes = 4;
}  // namespace

void Relay::Step(double now) { impl_->Step(now); }
void Relay::ReportStats() { impl_->PrintStats(); }
void Relay::Flush() { impl_->transport.Flush(); }
void Relay::Shutdown() { impl_->Shutdown(); }
void Relay::Adopt(PeerId peer, const HandedOver& connection) { impl_->Adopt(peer, connection); }
double Relay::Now() const { return impl_->now; }

RelayStats Relay::Stats() const {
  RelayStats s = impl_->stats;
  s.connections = impl_->connections.size();
  s.bufferedBytes = 0;
  s.queuedBytes = 0;
  for (const auto& [peer, c] : impl_->connections) s.queuedBytes += c->outboxBytes;
  for (const auto& [version, p] : impl_->populations)
    for (const auto& [name, room] : p->rooms) s.bufferedBytes += room->bufferBytes;
  s.rooms = 0;
  for (const auto& [version, p] : impl_->populations) s.rooms += p->rooms.size();
  return s;
}

void Relay::Impl::Step(double t) {
  now = std::max(now, kServiceClockStart + t);
  // Every copy of a sample read in the pass is on the wire once the transport is flushed.
  const auto passFlushed = [this] {
    if (options.wallClock && samplesThisStep > 0) AddLatency(options.wallClock() - passStarted, samplesThisStep);
  };
  for (int pass = 0;; ++pass) {
    passStarted = options.wallClock ? options.wallClock() : 0;
    samplesThisStep = 0;
    eventsThisPass = 0;
    transport.PollEach(visitor);
    // A pass that read a socket's fill suggests more waiting: what it sends goes now, then
    // another pass reads on. Otherwise the step's own flush sends it (each flush of a UDP
    // transport costs a walk over its connections).
    if (pass + 1 >= kPassesPerStep || eventsThisPass < kFullPassEvents) break;
    transport.Flush();
    passFlushed();
  }
  if (!batching.empty()) SendDueBatches();
  if (catchingUp > 0) ContinueCatchUps();
  if (now - lastTimeoutCheck >= kTimeoutCheckInterval) {
    lastTimeoutCheck = now;
    CheckTimeouts();
    CheckBacklogs();
  }
  SendLobbies();
  transport.Flush();
  passFlushed();
  if (options.statsInterval > 0 && now - lastStats >= options.statsInterval) PrintStats();
}

void Relay::Impl::OnEvent(const TransportEventView& e) {
  ++eventsThisPass;
  switch (e.kind) {
    case TransportEvent::Kind::Connected: OnConnected(e.peer); break;
    case TransportEvent::Kind::Received: {
      auto it = connections.find(e.peer);
      if (it != connections.end()) OnReceived(*it->second, e.channel, e.data);
      break;
    }
    case TransportEvent::Kind::Disconnected: {
      auto it = connections.find(e.peer);
      if (it != connections.end()) {
        Log("connection " + std::to_string(it->second->serial) + " closed by the peer (" +
            std::string(CloseReasonName(e.reason)) + ")");
        Forget(*it->second);
      }
      break;
    }
  }
}

void Relay::Impl::OnConnected(PeerId peer) {
  if (connections.size() >= options.maxConnections) {
    // No slot: close with nothing but the code, so a flood of attempts costs only the refusal.
    transport.Disconnect(peer, CloseReason::RelayFull);
    ++stats.closedForCause;
    return;
  }
  std::string source = transport.PeerAddress(peer);
  if (auto it = handshakesBySource.find(source);
      it != handshakesBySource.end() && it->second >= options.maxHandshakesPerSource) {
    // Closed with nothing but the code and no line: a flood from one address costs nothing else.
    transport.Disconnect(peer, CloseReason::RelayFull);
    ++stats.handshakesDropped;
    return;
  }
  // The oldest silent connections make room, once they have waited: a newcomer is never
  // locked out by a flood, and a burst of honest newcomers is let in meanwhile.
  while (Waiting() >= options.maxHandshakes && (!options.sharedHandshakes || handshakes > kOwnHandshakes)) {
    Connection* oldest = nullptr;
    for (auto& [id, other] : connections)
      if (other->handshaking && (oldest == nullptr || other->serial < oldest->serial)) oldest = other.get();
    if (oldest == nullptr || now - oldest->openedAt < options.handshakeGrace) break;
    ++stats.handshakesDropped;
    transport.Disconnect(oldest->peer, CloseReason::RelayFull);
    Forget(*oldest);
  }
  Connection& c = Open(peer, std::move(source));
  ++handshakesBySource[c.source];
  ++handshakes;
  if (options.sharedHandshakes) options.sharedHandshakes->fetch_add(1, std::memory_order_relaxed);
}

Connection& Relay::Impl::Open(PeerId peer, std::string source) {
  auto c = std::make_unique<Connection>();
  c->peer = peer;
  c->serial = nextSerial++;
  c->source = std::move(source);
  c->openedAt = c->lastHeard = now;
  c->messages = TokenBucket(options.messagesPerSecond, options.messageBurst, now);
  c->bytes = TokenBucket(options.bytesPerSecond, options.byteBurst, now);
  c->refusalLines = TokenBucket(options.refusalLinesPerSecond, options.refusalLineBurst, now);
  Connection& ref = *c;
  connections[peer] = std::move(c);
  return ref;
}

void Relay::Impl::Adopt(PeerId peer, const HandedOver& state) {
  if (connections.count(peer)) return;
  Connection& c = Open(peer, state.source);
  c.handshaking = false;
  c.welcomed = true;
  c.protocol = state.protocol;
  c.gameVersion = state.gameVersion;
  c.region = state.region;
  c.name = state.name;
  c.backgroundTimeout = state.backgroundTimeout;
  c.background = state.background;
  EnterPopulation(c);
  Log("connection " + std::to_string(c.serial) + " from " + c.source + " handed over");
  if (state.request.empty()) {
    SendLobby(c);
  } else {
    OnReceived(c, Channel::Reliable, state.request);
  }
}

void Relay::Impl::EnterPopulation(Connection& c) {
  auto& p = populations[c.gameVersion];
  if (!p) {
    p = std::make_unique<Population>();
    p->gameVersion = c.gameVersion;
  }
  c.population = p.get();
  ++p->connections;
  p->lobbyDirty = true;
  c.watchingLobby = true;
}

void Relay::Impl::EndHandshake(Connection& c) {
  if (!c.handshaking) return;
  c.handshaking = false;
  --handshakes;
  if (options.sharedHandshakes) options.sharedHandshakes->fetch_sub(1, std::memory_order_relaxed);
  auto it = handshakesBySource.find(c.source);
  if (it != handshakesBySource.end() && --it->second == 0) handshakesBySource.erase(it);
}

void Relay::Impl::OnReceived(Connection& c, Channel channel, std::span<const std::uint8_t> bytes) {
  ++stats.messagesIn;
  stats.bytesIn += bytes.size();
  const std::size_t bound = channel == Channel::Reliable ? limits::kMaxMessageBytes : limits::kMaxStateBytes;
  if (bytes.size() > bound) {
    Close(c, CloseReason::MalformedMessage, "oversized message of " + std::to_string(bytes.size()) + " bytes", true);
    return;
  }
  const bool tokens = c.messages.Take(1, now) && c.bytes.Take(static_cast<double>(bytes.size()), now);
  if (!tokens) {
    if (channel == Channel::Unreliable) {
      ++stats.droppedSamples;  // a lost sample costs nothing
      return;
    }
    Close(c, CloseReason::Flooding, "flooding", true);
    return;
  }
  if (channel == Channel::Unreliable && c.welcomed && PeekType(bytes) == static_cast<std::uint8_t>(MsgType::State)) {
    RelayState(c, bytes);
    return;
  }
  auto decoded = DecodeClientMessage(bytes);
  if (!decoded.message) {
    Close(c, CloseReason::MalformedMessage, "malformed message: " + decoded.error, true);
    return;
  }
  c.lastHeard = now;
  ClientMessage& m = *decoded.message;
  const bool isState = std::holds_alternative<msg::State>(m);
  if (isState != (channel == Channel::Unreliable)) {
    Close(c, CloseReason::UnexpectedMessage, "message on the wrong channel", true);
    return;
  }
  if (!c.welcomed) {
    if (auto* hello = std::get_if<msg::Hello>(&m)) {
      OnHello(c, *hello, bytes.size());
    } else {
      Close(c, CloseReason::UnexpectedMessage, "expected hello", true);
    }
    return;
  }
  request = bytes;
  Dispatch(c, m);
  request = {};
}

// The hot path: a sample is checked in place and its copy for the room is written once, from
// the sender's bytes, and shared by every recipient.
void Relay::Impl::RelayState(Connection& c, std::span<const std::uint8_t> bytes) {
  StateView state;
  if (std::string error = ReadStateInPlace(bytes, state); !error.empty()) {
    Close(c, CloseReason::MalformedMessage, "malformed message: " + error, true);
    return;
  }
  c.lastHeard = now;
  ++stats.samplesIn;
  if (c.room == nullptr || !AcceptSample(c, state.viewId, state.sequence)) return;
  WriteStateSample(c.actor, state, now, scratch);
  recipients.clear();
  // Clients that read packed samples get this one at their next tick; the others at once.
  const bool tick = options.sendTick > 0 && scratch.size() + 4 <= limits::kMaxStateBatchBytes;
  for (const Member& member : c.room->members) {
    if (member.connection == &c) continue;
    if (tick && member.connection->protocol >= limits::kStateBatchProtocolVersion) {
      Batch(*member.connection, scratch);
    } else {
      recipients.push_back(member.connection->peer);
    }
  }
  if (recipients.empty()) return;
  const std::size_t sent = transport.SendToEach(recipients, Channel::Unreliable, scratch);
  stats.messagesOut += sent;
  stats.bytesOut += sent * scratch.size();
  stats.samplesOut += sent;
  samplesThisStep += sent;
}

void Relay::Impl::Batch(Connection& to, std::span<const std::uint8_t> sample) {
  if (!to.batch.empty() && AppendToStateBatch(to.batch, sample)) return;
  if (!to.batch.empty()) SendBatch(to);  // full: what it holds goes now
  BeginStateBatch(to.batch);
  AppendToStateBatch(to.batch, sample);
  to.batchDue = now + options.sendTick;
  to.batchSince = passStarted;
  to.batchTicket = nextBatchTicket++;
  batching.emplace_back(to.peer, to.batchTicket);
}

void Relay::Impl::SendBatch(Connection& to) {
  const std::size_t samples = StateBatchCount(to.batch);
  if (transport.Send(to.peer, Channel::Unreliable, to.batch)) {
    ++stats.messagesOut;
    stats.bytesOut += to.batch.size();
    stats.samplesOut += samples;
    if (options.wallClock) AddLatency(options.wallClock() - to.batchSince, samples);
  }
  to.batch.clear();
}

void Relay::Impl::SendDueBatches() {
  while (!batching.empty()) {
    const auto [peer, ticket] = batching.front();
    auto it = connections.find(peer);
    if (it != connections.end() && it->second->batchTicket == ticket && !it->second->batch.empty()) {
      Connection& c = *it->second;
      if (c.batchDue > now) return;  // and so are all behind it
      SendBatch(c);
    }
    batching.pop_front();
  }
}

void Relay::Impl::OnHello(Connection& c, const msg::Hello& hello, std::size_t requestBytes) {
  if (requestBytes < limits::kMinHelloBytes) {
    Close(c, CloseReason::MalformedMessage, "short hello", true);
    return;
  }
  if (hello.protocol < limits::kOldestProtocolVersion || hello.protocol > limits::kProtocolVersion) {
    Close(c, CloseReason::VersionMismatch, "protocol " + std::to_string(hello.protocol) + " not spoken", true);
    return;
  }
  if (hello.gameVersion.empty()) {
    Close(c, CloseReason::MalformedMessage, "empty game version", true);
    return;
  }
  EndHandshake(c);
  c.welcomed = true;
  c.protocol = hello.protocol;
  c.gameVersion = hello.gameVersion;
  c.region = hello.region;
  c.name = hello.playerName;
  c.backgroundTimeout = std::clamp(static_cast<double>(hello.backgroundTimeout), 0.0, options.maxBackgroundTimeout);
  EnterPopulation(c);
  Log("connection " + std::to_string(c.serial) + " from " + c.source + " joined version \"" + c.gameVersion +
      "\" region \"" + c.region + "\"");
  SendTo(c, msg::Welcome{.serverTime = now});
  SendLobby(c);
}

// A welcomed client is told why in a message; before the handshake only the transport's
// disconnect carries the code, since a client of another protocol may not read our messages
// and the relay never answers a stranger with more than it was sent.
void Relay::Impl::Close(Connection& c, CloseReason reason, std::string_view detail, bool forCause) {
  Log("connection " + std::to_string(c.serial) + " closed: " + std::string(detail) + " [" +
      std::to_string(static_cast<unsigned>(reason)) + "]");
  if (forCause) ++stats.closedForCause;
  if (c.welcomed)
    SendTo(c, msg::Closing{.reason = reason, .text = std::string(detail.substr(0, limits::kMaxReasonBytes))});
  transport.Disconnect(c.peer, reason);
  Forget(c);
}

void Relay::Impl::Shutdown() {
  std::vector<Connection*> open;
  for (auto& [peer, c] : connections) open.push_back(c.get());
  for (Connection* c : open) Close(*c, CloseReason::RelayClosing, "the relay is shutting down", false);
  transport.Flush();
}

void Relay::Impl::Forget(Connection& c) {
  EndHandshake(c);
  if (c.catchingUp) --catchingUp;
  RemoveFromRoom(c);
  if (c.population != nullptr) {
    --c.population->connections;
    c.population->lobbyDirty = true;
    if (c.population->connections == 0 && c.population->rooms.empty()) {
      if (options.directory != nullptr) options.directory->SetConnections(c.population->gameVersion, options.holder, 0);
      populations.erase(c.population->gameVersion);
    }
  }
  connections.erase(c.peer);  // `c` is gone after this
}

void Relay::Impl::CheckTimeouts() {
  std::vector<Connection*> late, silent;
  for (auto& [peer, c] : connections) {
    if (!c->welcomed) {
      if (now - c->openedAt > options.handshakeTimeout) silent.push_back(c.get());
      continue;
    }
    const double limit = c->background ? std::max(options.idleTimeout, c->backgroundTimeout) : options.idleTimeout;
    if (now - c->lastHeard > limit) late.push_back(c.get());
  }
  for (Connection* c : late) Close(*c, CloseReason::Timeout, "timed out", true);
  // Counted but not logged one by one: a flood of them would write lines as fast as it came.
  for (Connection* c : silent) {
    ++stats.closedForCause;
    ++stats.handshakesDropped;
    transport.Disconnect(c->peer, CloseReason::HandshakeTimeout);
    Forget(*c);
  }
}

void Relay::Impl::SendLobbies() {
  if (now - lastLobby < options.lobbyInterval) return;
  lastLobby = now;
  for (auto& [version, p] : populations) {
    if (options.directory != nullptr) {
      if (p->lobbyDirty) Publish(*p);
      const std::uint64_t changes = options.directory->Changes(version);
      if (changes != p->directoryChanges) p->lobbyDirty = true;
      p->directoryChanges = changes;
    }
    if (!p->lobbyDirty) continue;
    p->lobbyDirty = false;
    // Encoded once for each protocol a watcher speaks.
    std::map<std::uint16_t, std::vector<std::vector<std::uint8_t>>> parts;
    for (auto& [peer, c] : connections) {
      if (c->population != p.get() || !c->watchingLobby) continue;
      auto it = parts.find(c->protocol);
      if (it == parts.end()) it = parts.emplace(c->protocol, EncodeLobby(*p, c->protocol)).first;
      for (const auto& bytes : it->second) SendBytes(*c, bytes, Channel::Reliable);
    }
  }
}

void Relay::Impl::SendLobby(Connection& c) {
  if (c.population == nullptr) return;
  for (const auto& bytes : EncodeLobby(*c.population, c.protocol)) SendBytes(c, bytes, Channel::Reliable);
}

void Relay::Impl::AddLatency(double seconds, std::uint64_t samples) {
  latency.Add(seconds, samples);
  const auto bucket = std::lower_bound(kLatencyBounds.begin(), kLatencyBounds.end(), seconds) - kLatencyBounds.begin();
  stats.latencyCounts[static_cast<std::size_t>(bucket)] += samples;
  stats.latencySeconds += seconds * static_cast<double>(samples);
}

void Relay::Impl::PrintStats() {
  const double span = now - lastStats;
  const RelayStats& s = stats;
  const RelayStats& b = statsAtLastLine;
  std::size_t rooms = 0;
  for (const auto& [version, p] : populations) rooms += p->rooms.size();
  auto rate = [&](std::uint64_t x, std::uint64_t y) { return span > 0 ? static_cast<double>(x - y) / span : 0.0; };
  char line[768];
  int n = std::snprintf(line, sizeof line,
                        "stats: connections=%zu rooms=%zu messages_in=%.0f/s messages_out=%.0f/s bytes_in=%.0f/s "
                        "bytes_out=%.0f/s samples_in=%.0f/s samples_out=%.0f/s samples_dropped=%llu refusals=%llu "
                        "refusals_unlogged=%llu handshakes_dropped=%llu closed_for_backlog=%llu",
                        connections.size(), rooms, rate(s.messagesIn, b.messagesIn), rate(s.messagesOut, b.messagesOut),
                        rate(s.bytesIn, b.bytesIn), rate(s.bytesOut, b.bytesOut), rate(s.samplesIn, b.samplesIn),
                        rate(s.samplesOut, b.samplesOut),
                        static_cast<unsigned long long>(s.droppedSamples - b.droppedSamples),
                        static_cast<unsigned long long>(s.refusals - b.refusals),
                        static_cast<unsigned long long>(s.refusalsUnlogged - b.refusalsUnlogged),
                        static_cast<unsigned long long>(s.handshakesDropped - b.handshakesDropped),
                        static_cast<unsigned long long>(s.closedForBacklog - b.closedForBacklog));
  if (options.wallClock && n > 0 && static_cast<std::size_t>(n) < sizeof line)
    std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n),
                  " relay_latency_p50=%lluus relay_latency_p99=%lluus relay_latency_max=%lluus",
                  static_cast<unsigned long long>(latency.QuantileMicros(0.50)),
                  static_cast<unsigned long long>(latency.QuantileMicros(0.99)),
                  static_cast<unsigned long long>(latency.MaxMicros()));
  Log(line);
  statsAtLastLine = stats;
  lastStats = now;
  latency.Clear();
}

bool Relay::Impl::SendTo(Connection& c, const RelayMessage& m, Channel channel) {
  std::string error;
  if (!Encode(m, scratch, &error)) {
    Log("message to connection " + std::to_string(c.serial) + " not sent: " + error);
    return false;
  }
  SendBytes(c, scratch, channel);
  return true;
}

void Relay::Impl::SendBytes(Connection& c, std::span<const std::uint8_t> bytes, Channel channel) {
  if (c.catchingUp && channel == Channel::Reliable) {
    // Behind the catch-up, in order; a joiner that lets this grow past its bound is closed by
    // the next catch-up step.
    c.outbox.emplace_back(bytes.begin(), bytes.end());
    c.outboxBytes += bytes.size();
    return;
  }
  if (transport.Send(c.peer, channel, bytes)) {
    ++stats.messagesOut;
    stats.bytesOut += bytes.size();
  }
}

void Relay::Impl::Broadcast(Room& room, const RelayMessage& m, const Connection* except, Channel channel) {
  std::string error;
  if (!Encode(m, scratch, &error)) {
    Log("message to room \"" + room.name + "\" not sent: " + error);
    return;
  }
  for (Member& member : room.members)
    if (member.connection != except) SendBytes(*member.connection, scratch, channel);
}

void Relay::Impl::Refuse(Connection& c, std::string_view what) {
  LogRefusal(c, "refused from connection " + std::to_string(c.serial) + " (actor " + std::to_string(c.actor) +
                    "): " + std::string(what));
  SendTo(c, msg::Notice{.code = NoticeCode::Refused, .text = std::string(what.substr(0, limits::kMaxReasonBytes))});
}

void Relay::Impl::LogRefusal(Connection& c, const std::string& line) {
  ++stats.refusals;
  if (!c.refusalLines.Take(1, now)) {
    ++stats.refusalsUnlogged;
    ++c.refusalsUnlogged;
    return;
  }
  if (c.refusalsUnlogged == 0) return Log(line);
  Log(line + " (and " + std::to_string(c.refusalsUnlogged) + " more refusals not logged)");
  c.refusalsUnlogged = 0;
}

}  // namespace net
