#pragma once
// The relay's state: connections, populations and rooms. Internal to the relay library.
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
  double openedAt = 0;
  double lastHeard = 0;
  std::string gameVersion, region, name;
  double backgroundTimeout = 0;
  bool background = false;
  Population* population = nullptr;
  Room* room = nullptr;
  std::int32_t actor = 0;
  bool watchingLobby = false;  // in the population but in no room: receives lobby updates
  TokenBucket messages, bytes;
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
  std::vector<Member> members;  // in join order: the first one is the master client
  std::int32_t nextActor = 1;
  std::unordered_map<std::int32_t, RoomObject> objects;  // by network identity
  std::vector<BufferedEvent> buffer;
  // Newest sample of each scene object; its stream starts again when the master client changes.
  std::unordered_map<std::int32_t, std::uint32_t> sceneSequence;

  Member* Find(std::int32_t actor);
  std::int32_t Master() const { return members.empty() ? 0 : members.front().actor; }
};

struct Population {
  std::string gameVersion;
  std::map<std::string, std::unique_ptr<Room>, std::less<>> rooms;
  std::size_t connections = 0;
  bool lobbyDirty = true;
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
  double lastTimeoutCheck = -1e9;
  std::uint64_t samplesThisStep = 0;  // copies sent in the current pass
  std::uint64_t eventsThisPass = 0;
  LatencyHistogram latency;  // the relay's share of each relayed sample, since the last statistics line

  // relay.cpp: connections, handshake, time-outs, statistics
  void Step(double t);
  void OnEvent(const TransportEventView& e);
  void OnConnected(PeerId peer);
  void OnReceived(Connection& c, Channel channel, std::span<const std::uint8_t> bytes);
  void RelayState(Connection& c, std::span<const std::uint8_t> bytes);
  void OnHello(Connection& c, const msg::Hello& hello, std::size_t requestBytes);
  void Close(Connection& c, CloseReason reason, std::string_view detail, bool forCause);
  void Shutdown();
  void Forget(Connection& c);
  void CheckTimeouts();
  void SendLobbies();
  void PrintStats();
  void Log(std::string_view line) {
    if (log) log(line);
  }

  // Sending: encode once, count, hand to the transport.
  bool SendTo(Connection& c, const RelayMessage& m, Channel channel = Channel::Reliable);
  void SendBytes(Connection& c, std::span<const std::uint8_t> bytes, Channel channel);
  void Broadcast(Room& room, const RelayMessage& m, const Connection* except, Channel channel = Channel::Reliable);
  void Refuse(Connection& c, std::string_view what);

  // rooms.cpp: what a welcomed client asks for
  void Dispatch(Connection& c, ClientMessage& m);
  void OnJoin(Connection& c, msg::JoinOrCreate& m);
  void OnLeave(Connection& c);
  void OnRoomProps(Connection& c, msg::SetRoomProps& m);
  void OnPlayerProps(Connection& c, msg::SetPlayerProps& m);
  void OnInstantiate(Connection& c, msg::Instantiate& m);
  void OnDestroy(Connection& c, const msg::Destroy& m);
  void OnRpc(Connection& c, msg::Rpc& m);
  bool AcceptSample(Connection& c, std::int32_t viewId, std::uint32_t sequence);
  void OnSetName(Connection& c, msg::SetName& m);
  void RemoveFromRoom(Connection& c);
  void CloseRoom(Room& room);
  msg::Lobby BuildLobby(const Population& p) const;
};

}  // namespace net
