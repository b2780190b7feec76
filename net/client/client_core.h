#pragma once
// The client side of the protocol, free of any engine: connection, lobby, room, players,
// properties, networked objects, calls, state samples and the synchronised clock. It reports
// through a sink, one event at a time, in the order the relay's messages arrive; pausing stops
// the processing of room messages between two events, and what arrives meanwhile waits, in order.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/client/client_events.h"
#include "net/protocol/messages.h"
#include "net/transport/transport.h"

namespace net {

inline constexpr std::uint16_t kDefaultRelayPort = 27960;

enum class ConnectionState : std::uint8_t { Disconnected, Initialising, Connecting, Connected, Disconnecting };
std::string_view ConnectionStateName(ConnectionState state);

struct ClientSettings {
  std::string host = "127.0.0.1";
  std::uint16_t port = kDefaultRelayPort;
  std::string gameVersion;
  std::string region;
  std::string playerName;
  float backgroundTimeout = 45;  // seconds the relay keeps this client while in the background
  double pingInterval = 1.0;
  double timeout = 10.0;  // no word from the relay for this long drops the connection
  double connectTimeout = 10.0;
  // State samples kept while processing is paused; beyond this the oldest waiting one goes.
  std::size_t maxWaitingSamples = 4096;
};

struct Player {
  std::int32_t actor = 0;
  std::string name;
  Table properties;
};

struct RoomState {
  std::string name;
  std::int32_t maxPlayers = 0;
  bool open = true, visible = true, cleanupOnLeave = true;
  Table properties;
  std::vector<Player> players;  // in join order
  std::int32_t master = 0;
};

struct NetworkObjectInfo {
  std::int32_t owner = 0;  // 0 for scene objects
  std::string templateName;
};

using TransportFactory = std::function<std::unique_ptr<Transport>()>;
using ClientEventSink = std::function<void(const ClientEvent&)>;

class ClientCore {
 public:
  ClientCore(TransportFactory transports, ClientEventSink sink);
  ~ClientCore();
  ClientCore(const ClientCore&) = delete;
  ClientCore& operator=(const ClientCore&) = delete;

  // Where the next connection's transport comes from.
  void SetTransports(TransportFactory transports) { transports_ = std::move(transports); }
  // Polls the transport and processes what arrived; `now` is this client's clock in seconds.
  void Update(double now);

  // --- connection ---
  bool Connect(const ClientSettings& settings);
  void Disconnect();
  ConnectionState State() const { return state_; }
  bool IsConnected() const { return state_ == ConnectionState::Connected; }
  const ClientSettings& Settings() const { return settings_; }
  void SetRegion(std::string region) { settings_.region = std::move(region); }
  void SetBackgroundTimeout(float seconds) { settings_.backgroundTimeout = seconds; }
  // While in the background the relay keeps the connection for the background time-out.
  void SetBackground(bool background);
  int RoundTripMs() const;
  // The relay's clock, in seconds.
  double ServerTime() const;

  // --- lobby ---
  const std::vector<RoomInfo>& Rooms() const { return rooms_; }
  int PlayersOnline() const { return totalPlayers_; }
  int RoomsOnline() const { return totalRooms_; }

  // --- player and room ---
  void SetPlayerName(std::string name);
  const std::string& PlayerName() const { return settings_.playerName; }
  bool JoinOrCreate(const std::string& roomName, const RoomOptions& options, const Table& playerProperties = {});
  bool Leave();
  bool InRoom() const { return room_.has_value(); }
  const RoomState* Room() const { return room_ ? &*room_ : nullptr; }
  std::int32_t LocalActor() const { return actor_; }
  bool IsMaster() const { return room_ && room_->master == actor_; }
  const Player* FindPlayer(std::int32_t actor) const;

  // Writes merge into the local copy at once and raise the change at once; the relay then
  // applies them in its own order, or refuses them and the local copy is put back.
  bool SetRoomProperties(const Table& changes);
  bool SetPlayerProperties(std::int32_t actor, const Table& changes);

  // --- processing ---
  void Pause() { paused_ = true; }
  void Resume() { paused_ = false; }
  bool Paused() const { return paused_; }

  // --- networked objects, calls, state ---
  // The network identity of the new object (its local copy is the caller's to make), or 0.
  std::int32_t Instantiate(const std::string& templateName, Vec3 position, Quat rotation, std::uint8_t group,
                           const ValueList& data);
  bool Destroy(std::int32_t viewId);
  const NetworkObjectInfo* FindObject(std::int32_t viewId) const;
  // Owner of a network identity: the creating actor, or 0 for scene identities.
  static std::int32_t OwnerOfId(std::int32_t viewId);
  // A call to all runs on this client at once (the sink sees it before this returns).
  bool Rpc(std::int32_t viewId, const std::string& method, RpcTarget target, const ValueList& args,
           bool buffered = false);
  // A call that only the listed actors receive; it runs here at once when the list names this
  // client.
  bool RpcTo(std::int32_t viewId, const std::string& method, const std::vector<std::int32_t>& actors,
             const ValueList& args);
  bool SendState(std::int32_t viewId, const ValueList& values);

  // Why the last request was refused locally (empty if it was sent).
  const std::string& LastError() const { return lastError_; }

 private:
  bool Fail(std::string why);
  bool SendMessage(const ClientMessage& m, Channel channel = Channel::Reliable);
  void OnTransport(TransportEvent& e);
  void OnRelayMessage(RelayMessage&& m);
  void OnStateBatch(std::span<const std::uint8_t> bytes);
  void OnRedirect(const msg::Redirect& r);
  // Hands the oldest waiting message to Apply; false when nothing waits.
  bool DispatchNext();
  void Apply(RelayMessage& m);
  void ApplySample(msg::StateSample& m);
  void Drop(CloseReason reason, const std::string& cause, bool failedToConnect);
  void Emit(ClientEvent e);
  void ApplyProps(Table& local, std::map<std::string, int, std::less<>>& pending, const Table& delta, bool own,
                  Table& applied);
  Player* FindPlayerMutable(std::int32_t actor);
  void ResetRoom();

  TransportFactory transports_;
  ClientEventSink sink_;
  ClientSettings settings_;
  std::unique_ptr<Transport> transport_;
  PeerId peer_ = kNoPeer;
  ConnectionState state_ = ConnectionState::Disconnected;
  double now_ = 0;
  double connectStarted_ = 0;
  double lastHeard_ = 0;
  double lastPing_ = -1e9;
  bool background_ = false;
  bool leaving_ = false;
  ConnectionEnd closing_;  // why the connection is ending, once the relay or this client said so

  // clock
  double offset_ = 0;  // server time minus local time
  double bestRtt_ = 1e9;  // of the samples that set the offset
  double rtt_ = 0;  // smoothed, seconds
  bool haveRtt_ = false;
  mutable double lastServerTime_ = 0;

  // lobby
  std::vector<RoomInfo> rooms_;
  int totalPlayers_ = 0, totalRooms_ = 0;
  std::vector<RoomInfo> lobbyParts_;  // the parts of the room list received so far
  std::uint16_t nextLobbyPart_ = 0;

  // room
  std::optional<RoomState> room_;
  std::int32_t actor_ = 0;
  bool joining_ = false;
  // The join asked for, asked again of the relay a redirect names, a few times at most.
  std::optional<msg::JoinOrCreate> lastJoin_;
  int redirects_ = 0;
  bool redirected_ = false;  // connecting to the relay a redirect named
  std::map<std::string, int, std::less<>> pendingRoom_;
  std::map<std::int32_t, std::map<std::string, int, std::less<>>> pendingPlayer_;
  std::map<std::uint32_t, Table> requests_;  // request id -> the keys it wrote
  std::uint32_t nextRequest_ = 1;
  std::unordered_map<std::int32_t, NetworkObjectInfo> objects_;
  std::unordered_map<std::int32_t, std::uint32_t> sendSequence_, readSequence_;
  std::int32_t nextObject_ = 1;

  // What arrived and waits for processing, in arrival order across both queues: samples wait
  // apart so that their bound never touches the reliable messages.
  struct Waiting {
    std::uint64_t serial = 0;
    RelayMessage message;
  };
  struct WaitingSample {
    std::uint64_t serial = 0;
    msg::StateSample sample;
  };
  bool paused_ = false;
  std::deque<Waiting> inbox_;
  std::deque<WaitingSample> samples_;
  std::uint64_t nextSerial_ = 0;
  std::vector<TransportEvent> events_;
  std::vector<std::uint8_t> scratch_;
  std::string lastError_;
};

}  // namespace net
