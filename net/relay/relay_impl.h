#pragma once
// The relay's state: connections, populations and rooms. Internal to the relay library.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/protocol/messages.h"
#include "net/relay/latency_histogram.h"
#include "net/relay/relay.h"
#include "net/relay/token_bucket.h"
#include "net/transport/transport.h"

namespace net {

struct Room;
struct Population;

struct Connection {
  PeerId peer = kNoPeer;
  std::uint64_t serial = 0;  // for log lines
  bool welcomed = false;
  bool handshaking = true;  // counted among the connections waiting for their hello
  std::string source;  // the transport's address of the peer
  double openedAt = 0;
  double lastHeard = 0;
  std::string gameVersion, region, name;
  double backgroundTimeout = 0;
  bool background = false;
  Population* population = nullptr;
  Room* room = nullptr;
  std::int32_t actor = 0;
  bool watchingLobby = false;  // in the population but in no room: receives lobby updates
  std::uint16_t protocol = 0;  // the version its hello spoke
  TokenBucket messages, bytes;
  // Refusal lines: a few a second are logged, the rest only counted.
  TokenBucket refusalLines;
  std::uint64_t refusalsUnlogged = 0;
  // A joiner's catch-up: the room's buffered events up to `catchUpEnd` (serials) are sent as
  // its transport drains, and what the room sends it meanwhile waits in `outbox`, in order.
  bool catchingUp = false;
  std::uint64_t catchUpNext = 0, catchUpEnd = 0;
  // (A vector read from `outboxNext`: an empty one costs a connection nothing.)
  std::vector<std::vector<std::uint8_t>> outbox;
  std::size_t outboxNext = 0, outboxBytes = 0;
  // Samples due to it in the current send tick, packed in one datagram; sent at `batchDue`.
  std::vector<std::uint8_t> batch;
  double batchDue = 0;
  double batchSince = 0;  // on the wall clock, when its first sample was read
  std::uint64_t batchTicket = 0;  // names its batch's place in the relay's queue of batches
};

struct Member {
  std::int32_t actor = 0;
  Connection* connection = nullptr;
  std::string name;
  Table properties;
};

struct BufferedEvent {
  enum class Kind : std::uint8_t { Creation, Call };
  Kind kind = Kind::Creation;
  std::int32_t viewId = 0;
  std::int32_t sender = 0;
  std::uint64_t serial = 0;  // the room's count of buffered events when this one came
  std::vector<std::uint8_t> bytes;  // the encoded relay message, replayed as it is
};

struct RoomObject {
  std::int32_t owner = 0;
  bool sequenced = false;  // a sample has passed: `lastSequence` holds
  std::uint32_t lastSequence = 0;  // of the newest sample relayed
};

struct Room {
  std::string name;
  Population* population = nullptr;
  std::int32_t maxPlayers = 0;
  bool open = true, visible = true, cleanupOnLeave = true;
  Table properties;
  std::vector<std::string> lobbyKeys;
  Table ownWriteValues;  // what a player other than the master may write in its own table
  std::vector<Member> members;  // in join order: the first one is the master client
  std::int32_t nextActor = 1;
  std::unordered_map<std::int32_t, RoomObject> objects;  // by network identity
  std::vector<BufferedEvent> buffer;  // in order of serial
  std::uint64_t nextBufferSerial = 0;
  std::size_t bufferBytes = 0;
  std::unordered_map<std::int32_t, std::size_t> bufferBytesBySender;
  // Newest sample of each scene object; its stream starts again when the master client changes.
  std::unordered_map<std::int32_t, std::uint32_t> sceneSequence;

  Member* Find(std::int32_t actor);
  // Buffers `bytes` for late joiners; false when the room's or the sender's share is spent.
  bool Buffer(BufferedEvent::Kind kind, std::int32_t viewId, std::int32_t sender, std::span<const std::uint8_t> bytes);
  // Drops every buffered event `gone` selects.
  template <class Gone>
  void Unbuffer(Gone gone) {
    std::erase_if(buffer, [&](const BufferedEvent& e) {
      if (!gone(e)) return false;
      bufferBytes -= e.bytes.size();
      if (auto it = bufferBytesBySender.find(e.sender); it != bufferBytesBySender.end()) {
        it->second -= e.bytes.size();
        if (it->second == 0) bufferBytesBySender.erase(it);
      }
      return true;
    });
  }
  std::int32_t Master() const { return members.empty() ? 0 : members.front().actor; }
};

struct Population {
  std::string gameVersion;
  std::map<std::string, std::unique_ptr<Room>, std::less<>> rooms;
  std::size_t connections = 0;
  bool lobbyDirty = true;
  std::uint64_t directoryChanges = 0;  // of the shared directory when its lobby was last sent
};

struct Relay::Impl {
  Impl(Transport& t, RelayOptions o, RelayLog l) : transport(t), options(std::move(o)), log(std::move(l)) {
    visitor = [this](const TransportEventView& e) { OnEvent(e); };
  }

  Transport& transport;
  RelayOptions options;
  RelayLog log;
  double now = kServiceClockStart;
  double lastLobby = -1e9;
  double lastStats = kServiceClockStart;
  RelayStats stats;
  RelayStats statsAtLastLine;
  std::uint64_t nextSerial = 1;
  std::unordered_map<PeerId, std::unique_ptr<Connection>> connections;
  std::map<std::string, std::unique_ptr<Population>, std::less<>> populations;
  TransportVisitor visitor;
  std::vector<std::uint8_t> scratch;
  std::vector<PeerId> recipients;
  std::span<const std::uint8_t> request;  // the bytes of the message being handled
  // Batches waiting for their tick, in the order they are due (every tick is as long): a
  // connection and the ticket of its batch, which a batch sent early (full) or a closed
  // connection leaves behind.
  std::deque<std::pair<PeerId, std::uint64_t>> batching;
  std::uint64_t nextBatchTicket = 1;
  double passStarted = 0;  // on the wall clock
  double lastTimeoutCheck = -1e9;
  // Connections still waiting for their hello, in all and by source address.
  std::size_t handshakes = 0;
  // Of this relay, or of every relay sharing the count.
  std::size_t Waiting() const {
    return options.sharedHandshakes ? options.sharedHandshakes->load(std::memory_order_relaxed) : handshakes;
  }
  std::unordered_map<std::string, std::size_t> handshakesBySource;
  std::size_t catchingUp = 0;  // connections with a catch-up under way
  std::uint64_t samplesThisStep = 0;  // copies sent in the current pass
  std::uint64_t eventsThisPass = 0;
  LatencyHistogram latency;  // the relay's share of each relayed sample, since the last statistics line

  // relay.cpp: connections, handshake, time-outs, statistics
  void Step(double t);
  void OnEvent(const TransportEventView& e);
  void OnConnected(PeerId peer);
  void OnReceived(Connection& c, Channel channel, std::span<const std::uint8_t> bytes);
  void RelayState(Connection& c, std::span<const std::uint8_t> bytes);
  // The send tick: `sample` joins the recipient's batch; batches due go out.
  void Batch(Connection& to, std::span<const std::uint8_t> sample);
  void SendBatch(Connection& to);
  void SendDueBatches();
  void OnHello(Connection& c, const msg::Hello& hello, std::size_t requestBytes);
  void Adopt(PeerId peer, const HandedOver& state);
  Connection& Open(PeerId peer, std::string source);
  void EnterPopulation(Connection& c);
  // The rooms of `p` this relay holds, as the shared directory lists them.
  void Publish(Population& p);
  void Close(Connection& c, CloseReason reason, std::string_view detail, bool forCause);
  void Shutdown();
  void Forget(Connection& c);
  void EndHandshake(Connection& c);
  void CheckTimeouts();
  void SendLobbies();
  void PrintStats();
  void AddLatency(double seconds, std::uint64_t samples);
  void Log(std::string_view line) {
    if (log) log(line);
  }

  // Sending: encode once, count, hand to the transport.
  bool SendTo(Connection& c, const RelayMessage& m, Channel channel = Channel::Reliable);
  void SendBytes(Connection& c, std::span<const std::uint8_t> bytes, Channel channel);
  void Broadcast(Room& room, const RelayMessage& m, const Connection* except, Channel channel = Channel::Reliable);
  void Refuse(Connection& c, std::string_view what);
  // Logs a refusal unless the connection has used up its share of log lines.
  void LogRefusal(Connection& c, const std::string& line);
  // Flow control: a joiner's catch-up goes on as its transport drains; a connection that lets
  // too much pile up is closed.
  void ContinueCatchUps();
  void ContinueCatchUp(Connection& c);
  void CheckBacklogs();

  // rooms.cpp: what a welcomed client asks for
  void Dispatch(Connection& c, ClientMessage& m);
  void OnJoin(Connection& c, msg::JoinOrCreate& m);
  void OnLeave(Connection& c);
  // Hands `c` to the holder of the room it asked for, or calls `fail`.
  template <class Fail>
  void HandOver(Connection& c, std::string holder, const std::string& roomName, Fail& fail);
  void OnRoomProps(Connection& c, msg::SetRoomProps& m);
  void OnPlayerProps(Connection& c, msg::SetPlayerProps& m);
  void OnInstantiate(Connection& c, msg::Instantiate& m);
  void OnDestroy(Connection& c, const msg::Destroy& m);
  void OnRpc(Connection& c, msg::Rpc& m);
  void OnRpcTo(Connection& c, msg::RpcTo& m);
  bool EncodeCall(Connection& c, std::int32_t viewId, std::string& method, ValueList& args);
  bool AcceptSample(Connection& c, std::int32_t viewId, std::uint32_t sequence);
  void OnSetName(Connection& c, msg::SetName& m);
  void RemoveFromRoom(Connection& c);
  void CloseRoom(Room& room);
  // The room list in parts that each fit one message (`protocol` 1 gets only the first part,
  // as a plain list).
  std::vector<std::vector<std::uint8_t>> EncodeLobby(const Population& p, std::uint16_t protocol);
  void SendLobby(Connection& c);
  std::string UniqueName(const Room& room, const std::string& wanted, std::int32_t self) const;
};

}  // namespace net
