/*
 * Plays one simulated player against a relay on this machine and measures how long relayed samples
 * take. The connection drives the phases: connecting sends Hello, Welcome is answered with
 * JoinOrCreate, and Joined with Instantiate, after which the client is in the room. From then on
 * SendSample puts the send time into each sample, and Service reads that stamp from other players'
 * samples and records the difference. Service has to be called regularly, since it polls the
 * transport and sends the pings.
 */
#include "load_client.h"

#include "load_clock.h"
#include "net/protocol/codec.h"
#include "net/protocol/messages.h"
#include "net/transport/enet_transport.h"

namespace load {

namespace {
// Writes a State message by hand with three values: the stamp, a vector and an integer. The stamp
// must stay first, because OnSample reads just the first value. Clearing keeps the vector's
// capacity, so a reused buffer need not allocate.
void WriteSample(std::vector<std::uint8_t>& out, std::int32_t viewId, std::uint32_t sequence, double stamp) {
  out.clear();
  net::Writer w(out);
  w.U8(static_cast<std::uint8_t>(net::MsgType::State));
  w.I32(viewId);
  w.U32(sequence);
  w.VarU32(3);
  w.U8(static_cast<std::uint8_t>(net::ValueType::Double));
  w.F64(stamp);
  w.U8(static_cast<std::uint8_t>(net::ValueType::Vec3));
  for (float f : {1.0f, 2.0f, 3.0f}) w.F32(f);
  w.U8(static_cast<std::uint8_t>(net::ValueType::Int));
  w.I32(static_cast<std::int32_t>(sequence));
}
}  // namespace

LoadClient::LoadClient(std::string name, std::string room, std::uint16_t port, const std::string& source)
    : transport_(std::make_unique<net::EnetTransport>(net::EnetOptions{.sourceHost = source})),
      name_(std::move(name)),
      room_(std::move(room)) {
  peer_ = transport_->Connect("127.0.0.1", port);
  if (peer_ == net::kNoPeer) phase_ = Phase::Failed;
  buffer_.reserve(256);
}

LoadClient::~LoadClient() = default;
LoadClient::LoadClient(LoadClient&&) noexcept = default;
LoadClient& LoadClient::operator=(LoadClient&&) noexcept = default;

int LoadClient::Socket() const { return transport_->SocketHandle(); }

// Gives the bytes SendSample would send for these values, without touching a connection.
std::vector<std::uint8_t> LoadClient::EncodeSample(std::int32_t viewId, std::uint32_t sequence, double stamp) {
  std::vector<std::uint8_t> out;
  WriteSample(out, viewId, sequence, stamp);
  return out;
}

// Counts a client once, however many errors follow: a Closing notice and the disconnect after it
// add one failure. The tally keeps the text of the first failure among the clients that share it.
void LoadClient::Fail(const std::string& why, Tally& tally) {
  if (phase_ == Phase::Failed) return;
  phase_ = Phase::Failed;
  if (tally.failed++ == 0) tally.firstFailure = name_ + ": " + why;
}

void LoadClient::Ping(double now) {
  lastPing_ = now;
  std::vector<std::uint8_t> bytes;
  net::Encode(net::ClientMessage(net::msg::Ping{.clientTime = now}), bytes);
  transport_->Send(peer_, net::Channel::Reliable, bytes);
  transport_->Flush();
}

// Handles what has arrived and returns true just in the call in which the client enters the room,
// by comparing the phase before and after polling.
bool LoadClient::Service(const Clock& clock, bool measuring, Tally& tally) {
  const Phase before = phase_;
  transport_->PollEach([&](const net::TransportEventView& e) {
    switch (e.kind) {
      case net::TransportEvent::Kind::Connected: {
        std::vector<std::uint8_t> hello;
        net::Encode(net::ClientMessage(net::msg::Hello{.gameVersion = "load", .region = "", .playerName = name_}),
                    hello);
        transport_->Send(peer_, net::Channel::Reliable, hello);
        phase_ = Phase::Joining;
        break;
      }
      case net::TransportEvent::Kind::Disconnected: Fail("the relay closed the connection", tally); break;
      case net::TransportEvent::Kind::Received:
        if (e.channel == net::Channel::Unreliable) {
          // The clock is read per event, so a sample handled late in a long poll gets its own time
          // of arrival.
          OnSample(e.data, clock(), measuring, tally);
        } else {
          OnReliable(e.data, tally);
        }
        break;
    }
  });
  // In the room a ping goes out once at least a second has passed since the last; Ping records the
  // time itself.
  if (phase_ == Phase::InRoom && clock() - lastPing_ >= 1.0) Ping(clock());
  transport_->Flush();
  return before != Phase::InRoom && phase_ == Phase::InRoom;
}

void LoadClient::OnReliable(std::span<const std::uint8_t> bytes, Tally& tally) {
  auto decoded = net::DecodeRelayMessage(bytes);
  if (!decoded.message) return Fail("malformed message: " + decoded.error, tally);
  std::vector<std::uint8_t> out;
  if (std::holds_alternative<net::msg::Welcome>(*decoded.message)) {
    net::Encode(net::ClientMessage(net::msg::JoinOrCreate{.roomName = room_, .options = {}, .playerProperties = {}}),
                out);
    transport_->Send(peer_, net::Channel::Reliable, out);
  } else if (auto* joined = std::get_if<net::msg::Joined>(&*decoded.message)) {
    // Takes the id just after the actor's multiple of kIdsPerActor, so clients with different
    // actor numbers do not collide.
    viewId_ = joined->actor * net::limits::kIdsPerActor + 1;
    net::Encode(
        net::ClientMessage(net::msg::Instantiate{
            .viewId = viewId_, .templateName = "Soldier", .position = {}, .rotation = {}, .group = 0, .data = {}}),
        out);
    transport_->Send(peer_, net::Channel::Reliable, out);
    // The phase changes as soon as Instantiate is queued, without waiting for an answer.
    phase_ = Phase::InRoom;
  } else if (auto* failed = std::get_if<net::msg::JoinFailed>(&*decoded.message)) {
    Fail("join failed: " + failed->reason, tally);
  } else if (auto* notice = std::get_if<net::msg::Notice>(&*decoded.message)) {
    // Notices with other codes are ignored and leave the client running.
    if (notice->code == net::NoticeCode::Closing) Fail("closed by the relay: " + notice->text, tally);
  }
}

// A relayed sample: type, sender, identity, sequence, relay stamp, then the sender's values,
// the first of which is the send stamp. Read in place, no copy.
void LoadClient::OnSample(std::span<const std::uint8_t> bytes, double now, bool measuring, Tally& tally) {
  if (net::PeekType(bytes) == static_cast<std::uint8_t>(net::MsgType::StateBatch)) {
    // Several samples of one send tick, each read as if it had come alone.
    if (!net::ReadStateBatch(bytes, batch_).empty()) return;
    // The samples of a batch share one arrival time.
    for (std::span<const std::uint8_t> sample : batch_) OnSample(sample, now, measuring, tally);
    return;
  }
  net::Reader r(bytes);
  if (r.U8() != static_cast<std::uint8_t>(net::MsgType::StateSample)) return;
  // The fields up to the value count are read merely to move past them; their order and widths
  // must match the relay's format.
  r.I32();
  r.I32();
  r.U32();
  r.F64();
  if (r.VarU32() < 1 || r.U8() != static_cast<std::uint8_t>(net::ValueType::Double)) return;
  const double sent = r.F64();
  // Checked after the reads, so a truncated sample is not counted. Outside the measuring period
  // samples are still taken off the transport but leave no trace in the tally.
  if (!r.Ok() || !measuring) return;
  ++tally.received;
  // Send and arrival times must come from the same clock: sent at 12.000 and read at 12.004 gives
  // 4 ms.
  tally.latencyMs.push_back(static_cast<float>((now - sent) * 1000.0));
}

// Returns false before the room is joined or when the transport refuses the sample. The sequence
// number advances even on a refusal. Flushing at once keeps waiting time in the send queue out of
// the latency.
bool LoadClient::SendSample(double now) {
  if (phase_ != Phase::InRoom) return false;
  WriteSample(buffer_, viewId_, ++sequence_, now);
  const bool sent = transport_->Send(peer_, net::Channel::Unreliable, buffer_);
  transport_->Flush();
  return sent;
}

// Forgetting the peer makes a second call skip the disconnect; the flush pushes the notice out
// without another Service call.
void LoadClient::Disconnect() {
  if (peer_ != net::kNoPeer) transport_->Disconnect(peer_, net::CloseReason::ClientLeft);
  transport_->Flush();
  peer_ = net::kNoPeer;
}

}  // namespace load
