#include "net/client/client_core.h"

#include <algorithm>
#include <exception>

#include "net/protocol/limits.h"

namespace net {

namespace {
constexpr std::size_t kMaxWaitingMessages = 100000;
// A sample passing the relay gains its sender, the relay's clock and a few bytes of framing.
constexpr std::size_t kMaxSampleBytes = limits::kMaxStateBytes + 32;
}  // namespace

std::string_view ConnectionStateName(ConnectionState state) {
  switch (state) {
    case ConnectionState::Disconnected: return "disconnected";
    case ConnectionState::Initialising: return "initialising";
    case ConnectionState::Connecting: return "connecting";
    case ConnectionState::Connected: return "connected";
    case ConnectionState::Disconnecting: return "disconnecting";
  }
  return "unknown";
}

ClientCore::ClientCore(TransportFactory transports, ClientEventSink sink)
    : transports_(std::move(transports)), sink_(std::move(sink)) {}

ClientCore::~ClientCore() {
  if (transport_ && peer_ != kNoPeer) {
    transport_->Disconnect(peer_, CloseReason::ClientLeft);
    transport_->Flush();
  }
}

bool ClientCore::Fail(std::string why) {
  lastError_ = std::move(why);
  return false;
}

void ClientCore::Emit(ClientEvent e) {
  if (sink_) sink_(e);
}

// ------------------------------------------------------------------ connection

bool ClientCore::Connect(const ClientSettings& settings) {
  if (state_ != ConnectionState::Disconnected) return Fail("already connected or connecting");
  if (settings.gameVersion.empty() || settings.gameVersion.size() > limits::kMaxVersionBytes)
    return Fail("the game version string must have 1 to " + std::to_string(limits::kMaxVersionBytes) + " bytes");
  const std::string name = settings_.playerName;
  const std::string region = settings_.region;
  const float background = settings_.backgroundTimeout;
  settings_ = settings;
  // Name, region and background time-out set before connecting are kept unless the settings give them.
  if (settings_.playerName.empty()) settings_.playerName = name;
  if (settings_.region.empty()) settings_.region = region;
  if (settings.backgroundTimeout <= 0) settings_.backgroundTimeout = background;
  state_ = ConnectionState::Initialising;
  lastError_.clear();
  return true;
}

void ClientCore::Disconnect() {
  if (state_ == ConnectionState::Disconnected || state_ == ConnectionState::Disconnecting) return;
  if (transport_ && peer_ != kNoPeer) {
    transport_->Disconnect(peer_, CloseReason::ClientLeft);
    transport_->Flush();
  }
  peer_ = kNoPeer;
  state_ = ConnectionState::Disconnecting;
  closing_ = ConnectionEnd{.reason = CloseReason::ClientLeft, .cause = "disconnected by the client"};
}

void ClientCore::Drop(CloseReason reason, const std::string& cause, bool failedToConnect) {
  if (transport_ && peer_ != kNoPeer) {
    transport_->Disconnect(peer_, reason);
    transport_->Flush();
  }
  peer_ = kNoPeer;
  // Destroying the transport says goodbye for a link still closing, so the relay forgets this
  // client at once instead of after its time-out.
  transport_.reset();
  closing_ = {};
  redirected_ = false;
  inbox_.clear();
  samples_.clear();
  state_ = ConnectionState::Disconnected;
  paused_ = false;
  joining_ = false;
  rooms_.clear();
  totalPlayers_ = totalRooms_ = 0;
  if (room_) {
    ResetRoom();
    Emit(ev::LeftRoom{});
  }
  const ConnectionEnd end{.reason = reason, .cause = cause};
  if (failedToConnect) {
    Emit(ev::ConnectionFailed{end});
  } else {
    Emit(ev::Disconnected{end});
  }
}

void ClientCore::SetBackground(bool background) {
  background_ = background;
  if (IsConnected()) SendMessage(msg::Background{.background = background});
}

int ClientCore::RoundTripMs() const { return haveRtt_ ? static_cast<int>(rtt_ * 1000.0 + 0.5) : 0; }

double ClientCore::ServerTime() const {
  // Never runs backwards, even when a better clock sample moves the offset back a little.
  lastServerTime_ = std::max(lastServerTime_, now_ + offset_);
  return lastServerTime_;
}

bool ClientCore::SendMessage(const ClientMessage& m, Channel channel) {
  std::string error;
  if (!Encode(m, scratch_, &error)) return Fail(error);
  if (channel == Channel::Unreliable && scratch_.size() > limits::kMaxStateBytes) return Fail("state sample too large");
  if (!transport_ || peer_ == kNoPeer || !transport_->Send(peer_, channel, scratch_)) return Fail("not connected");
  return true;
}

void ClientCore::Update(double now) {
  now_ = std::max(now_, now);
  if (state_ == ConnectionState::Disconnecting) {
    const ConnectionEnd end = closing_;
    Drop(end.reason, end.cause, false);
    return;
  }
  if (state_ == ConnectionState::Initialising) {
    // A transport that cannot open its socket throws; that is a failed connection, not a crash.
    try {
      transport_ = transports_ ? transports_() : nullptr;
    } catch (const std::exception& e) {
      transport_.reset();
      Drop(CloseReason::TransportFailed, std::string("no transport: ") + e.what(), true);
      return;
    }
    if (!transport_) {
      Drop(CloseReason::TransportFailed, "no transport", true);
      return;
    }
    peer_ = transport_->Connect(settings_.host, settings_.port);
    if (peer_ == kNoPeer) {
      Drop(CloseReason::BadAddress, "cannot reach " + settings_.host + ":" + std::to_string(settings_.port), true);
      return;
    }
    state_ = ConnectionState::Connecting;
    connectStarted_ = now_;
  }
  if (!transport_) return;

  events_.clear();
  transport_->Poll(events_);
  for (TransportEvent& e : events_) {
    OnTransport(e);
    if (!transport_) return;  // dropped
  }
  // Room messages, in order, while not paused. The sink may pause, leave or disconnect.
  while (!paused_ && transport_ && DispatchNext()) {
  }
  if (!transport_) return;

  if (state_ == ConnectionState::Connecting && now_ - connectStarted_ > settings_.connectTimeout) {
    Drop(CloseReason::ConnectTimeout, "no answer from the relay", true);
    return;
  }
  if (state_ == ConnectionState::Connected) {
    const double limit =
        background_ ? std::max<double>(settings_.timeout, settings_.backgroundTimeout) : settings_.timeout;
    if (now_ - lastHeard_ > limit) {
      Drop(CloseReason::Timeout, "the relay stopped answering", false);
      return;
    }
    if (now_ - lastPing_ >= settings_.pingInterval) {
      lastPing_ = now_;
      SendMessage(msg::Ping{.clientTime = now_});
    }
  }
  transport_->Flush();
}

void ClientCore::OnTransport(TransportEvent& e) {
  switch (e.kind) {
    case TransportEvent::Kind::Connected:
      if (e.peer != peer_) return;
      lastHeard_ = now_;
      SendMessage(msg::Hello{.protocol = limits::kProtocolVersion,
                             .gameVersion = settings_.gameVersion,
                             .region = settings_.region,
                             .playerName = settings_.playerName,
                             .backgroundTimeout = settings_.backgroundTimeout});
      return;
    case TransportEvent::Kind::Disconnected: {
      if (e.peer != peer_) return;
      peer_ = kNoPeer;
      const bool connected = state_ == ConnectionState::Connected;
      // The relay's closing message says the most; else the code the disconnect carried.
      ConnectionEnd end = closing_;
      if (end.reason == CloseReason::None) end.reason = e.reason;
      if (end.reason == CloseReason::None) end.reason = connected ? CloseReason::LinkLost : CloseReason::Refused;
      if (end.cause.empty())
        end.cause = std::string(connected ? "the relay closed the connection" : "the relay refused the connection") +
                    " (" + std::string(CloseReasonName(end.reason)) + ")";
      Drop(end.reason, end.cause, !connected);
      return;
    }
    case TransportEvent::Kind::Received: break;
  }
  if (e.peer != peer_) return;
  if (e.channel == Channel::Unreliable && PeekType(e.data) == static_cast<std::uint8_t>(MsgType::StateBatch)) {
    OnStateBatch(e.data);
    return;
  }
  const std::size_t bound = e.channel == Channel::Reliable ? limits::kMaxMessageBytes : kMaxSampleBytes;
  auto decoded = e.data.size() <= bound ? DecodeRelayMessage(e.data) : Decoded<RelayMessage>{{}, "oversized message"};
  if (!decoded.message) {
    Drop(CloseReason::RemoteMalformed, "malformed message from the relay: " + decoded.error,
         state_ != ConnectionState::Connected);
    return;
  }
  lastHeard_ = now_;
  OnRelayMessage(std::move(*decoded.message));
}

namespace {
// Redirects followed for one join: relays that disagree about a room cannot bounce a client.
constexpr int kMaxRedirects = 3;
}  // namespace

void ClientCore::OnRedirect(const msg::Redirect& r) {
  if (!joining_ || !lastJoin_ || r.roomName != lastJoin_->roomName || r.host.empty() || r.port == 0) return;
  if (++redirects_ > kMaxRedirects) {
    joining_ = false;
    Emit(ev::JoinFailed{.code = JoinError::BadRequest, .reason = "redirected too often"});
    return;
  }
  // The old link closes; the next update connects to the relay holding the room.
  transport_->Disconnect(peer_, CloseReason::Redirected);
  transport_->Flush();
  transport_.reset();
  peer_ = kNoPeer;
  settings_.host = r.host;
  settings_.port = r.port;
  redirected_ = true;
  state_ = ConnectionState::Initialising;
}

// Samples the relay packed into one datagram: each is handled as if it had come alone.
void ClientCore::OnStateBatch(std::span<const std::uint8_t> bytes) {
  std::vector<std::span<const std::uint8_t>> samples;
  std::string error = ReadStateBatch(bytes, samples);
  std::vector<RelayMessage> decoded;
  for (std::size_t i = 0; error.empty() && i < samples.size(); ++i) {
    auto m = DecodeRelayMessage(samples[i]);
    if (!m.message) error = m.error;
    if (m.message) decoded.push_back(std::move(*m.message));
  }
  if (!error.empty()) {
    Drop(CloseReason::RemoteMalformed, "malformed message from the relay: " + error,
         state_ != ConnectionState::Connected);
    return;
  }
  lastHeard_ = now_;
  for (RelayMessage& m : decoded) OnRelayMessage(std::move(m));
}

void ClientCore::OnRelayMessage(RelayMessage&& m) {
  if (auto* welcome = std::get_if<msg::Welcome>(&m)) {
    if (state_ != ConnectionState::Connecting) return;
    state_ = ConnectionState::Connected;
    offset_ = welcome->serverTime - now_;
    bestRtt_ = 1e9;
    lastServerTime_ = 0;
    lastPing_ = -1e9;
    closing_ = {};
    if (redirected_ && lastJoin_) {
      // The game saw one connection: the join goes on at the relay holding the room.
      redirected_ = false;
      SendMessage(*lastJoin_);
      return;
    }
    Emit(ev::Connected{});
    return;
  }
  if (auto* redirect = std::get_if<msg::Redirect>(&m)) {
    if (state_ == ConnectionState::Connected) OnRedirect(*redirect);
    return;
  }
  if (state_ != ConnectionState::Connected) return;
  if (auto* pong = std::get_if<msg::Pong>(&m)) {
    const double rtt = now_ - pong->clientTime;
    if (rtt < 0 || rtt > 60) return;  // not an answer to one of our pings
    rtt_ = haveRtt_ ? rtt_ * 0.875 + rtt * 0.125 : rtt;
    haveRtt_ = true;
    // The fastest round trips give the best estimate of the relay's clock.
    bestRtt_ = std::min(bestRtt_ * 1.05 + 0.0005, 1e9);
    if (rtt <= bestRtt_) {
      bestRtt_ = rtt;
      offset_ = pong->serverTime + rtt / 2 - now_;
    }
    return;
  }
  if (auto* lobby = std::get_if<msg::Lobby>(&m)) {
    rooms_ = std::move(lobby->rooms);
    totalPlayers_ = lobby->totalPlayers;
    totalRooms_ = lobby->totalRooms;
    Emit(ev::LobbyUpdated{});
    return;
  }
  if (auto* closing = std::get_if<msg::Closing>(&m)) {
    closing_ = ConnectionEnd{.reason = closing->reason, .cause = "closed by the relay: " + closing->text};
    return;
  }
  if (auto* part = std::get_if<msg::LobbyPart>(&m)) {
    // The parts come in order on the reliable channel; a list is whole at its last part.
    if (part->part == 0) {
      lobbyParts_.clear();
      nextLobbyPart_ = 0;
    }
    if (part->part != nextLobbyPart_ || part->parts == 0 || part->part >= part->parts ||
        lobbyParts_.size() + part->rooms.size() > limits::kMaxListedRooms * limits::kMaxLobbyParts)
      return;
    ++nextLobbyPart_;
    for (RoomInfo& room : part->rooms) lobbyParts_.push_back(std::move(room));
    if (nextLobbyPart_ != part->parts) return;
    rooms_ = std::move(lobbyParts_);
    lobbyParts_.clear();
    nextLobbyPart_ = 0;
    totalPlayers_ = part->totalPlayers;
    totalRooms_ = part->totalRooms;
    Emit(ev::LobbyUpdated{});
    return;
  }
  if (auto* notice = std::get_if<msg::Notice>(&m)) {
    // A relay older than the closing message says why in a notice, without a code.
    if (notice->code == NoticeCode::Closing) closing_.cause = "closed by the relay: " + notice->text;
    if (notice->code != NoticeCode::Closing) inbox_.push_back(Waiting{nextSerial_++, std::move(m)});
    return;
  }
  if (auto* sample = std::get_if<msg::StateSample>(&m)) {
    // Kept in order with everything else; when too many wait, the oldest is the one to lose,
    // as a newer sample of the same object would supersede it anyway.
    if (samples_.size() >= std::max<std::size_t>(1, settings_.maxWaitingSamples)) samples_.pop_front();
    samples_.push_back(WaitingSample{nextSerial_++, std::move(*sample)});
    return;
  }
  if (inbox_.size() >= kMaxWaitingMessages) {
    Drop(CloseReason::InboxOverflow, "too many messages waiting while paused", false);
    return;
  }
  inbox_.push_back(Waiting{nextSerial_++, std::move(m)});
}

bool ClientCore::DispatchNext() {
  if (!samples_.empty() && (inbox_.empty() || samples_.front().serial < inbox_.front().serial)) {
    msg::StateSample sample = std::move(samples_.front().sample);
    samples_.pop_front();
    if (room_) ApplySample(sample);
    return true;
  }
  if (inbox_.empty()) return false;
  RelayMessage m = std::move(inbox_.front().message);
  inbox_.pop_front();
  Apply(m);
  return true;
}

}  // namespace net
