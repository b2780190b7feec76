#pragma once
// The wire messages between clients and the relay. Every message is one type byte followed by
// its fields; `Fields` lists them once for both directions of the codec.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "net/protocol/close_reason.h"
#include "net/protocol/limits.h"
#include "net/protocol/value.h"

namespace net {

enum class MsgType : std::uint8_t {
  // client to relay
  Hello = 1,
  Ping = 2,
  SetName = 3,
  JoinOrCreate = 4,
  Leave = 5,
  SetRoomProps = 6,
  SetPlayerProps = 7,
  Instantiate = 8,
  Destroy = 9,
  Rpc = 10,
  State = 11,
  Background = 12,
  RpcTo = 13,
  // relay to client
  Welcome = 64,
  Pong = 65,
  Lobby = 66,
  Joined = 67,
  JoinFailed = 68,
  PlayerJoined = 69,
  PlayerLeft = 70,
  MasterChanged = 71,
  RoomPropsChanged = 72,
  PlayerPropsChanged = 73,
  WriteRefused = 74,
  Instantiated = 75,
  Destroyed = 76,
  RpcCall = 77,
  StateSample = 78,
  Left = 79,
  Notice = 80,
  PlayerRenamed = 81,
  Closing = 82,
  LobbyPart = 83,
  StateBatch = 84,  // relayed samples packed in one datagram (protocol 3)
  Redirect = 85,
};

enum class RpcTarget : std::uint8_t { All = 0, Others = 1 };

// Why a join was refused.
enum class JoinError : std::uint8_t {
  None = 0,
  Full = 1,
  Closed = 2,
  AlreadyInRoom = 3,
  BadRequest = 4,
  Exhausted = 5
};

// Notices about requests the relay refused. Closing is what relays before the Closing message
// sent ahead of closing a connection; it still decodes, as a close without a code.
enum class NoticeCode : std::uint8_t { Info = 0, Refused = 1, Closing = 2 };

struct RoomOptions {
  bool operator==(const RoomOptions&) const = default;
  std::int32_t maxPlayers = 0;  // 0: the relay's bound
  bool open = true;
  bool visible = true;
  bool cleanupOnLeave = true;  // remove a leaving player's objects and buffered calls
  Table properties;  // initial room properties
  std::vector<std::string> lobbyKeys;
  // Keys a player may write in its own table only with the value given here; the master client
  // writes any value (the room's creator sets the rule, the relay holds every writer to it).
  Table ownWriteValues;

  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.I32(s.maxPlayers);
    io.Bool(s.open);
    io.Bool(s.visible);
    io.Bool(s.cleanupOnLeave);
    io.Tab(s.properties);
    io.Names(s.lobbyKeys, limits::kMaxLobbyKeys);
    io.Tab(s.ownWriteValues);
  }
};

struct PlayerInfo {
  bool operator==(const PlayerInfo&) const = default;
  std::int32_t actor = 0;
  std::string name;
  Table properties;

  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.I32(s.actor);
    io.Name(s.name);
    io.Tab(s.properties);
  }
};

struct RoomInfo {
  bool operator==(const RoomInfo&) const = default;
  std::string name;
  std::int32_t players = 0;
  std::int32_t maxPlayers = 0;
  Table properties;  // the lobby-listed ones only

  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.Name(s.name);
    io.I32(s.players);
    io.I32(s.maxPlayers);
    io.Tab(s.properties);
  }
};

namespace msg {

// ---- client to relay

struct Hello {
  static constexpr MsgType kType = MsgType::Hello;
  bool operator==(const Hello&) const = default;
  std::uint16_t protocol = limits::kProtocolVersion;
  std::string gameVersion;
  std::string region;
  std::string playerName;
  float backgroundTimeout = 0;  // seconds the relay keeps a backgrounded client
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.U16(s.protocol);
    io.Str(s.gameVersion, limits::kMaxVersionBytes);
    io.Str(s.region, limits::kMaxRegionBytes);
    io.Name(s.playerName);
    io.F32(s.backgroundTimeout);
    io.Padding();
  }
};

struct Ping {
  static constexpr MsgType kType = MsgType::Ping;
  bool operator==(const Ping&) const = default;
  double clientTime = 0;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.F64(s.clientTime);
  }
};

struct SetName {
  static constexpr MsgType kType = MsgType::SetName;
  bool operator==(const SetName&) const = default;
  std::string name;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.Name(s.name);
  }
};

struct JoinOrCreate {
  static constexpr MsgType kType = MsgType::JoinOrCreate;
  bool operator==(const JoinOrCreate&) const = default;
  std::string roomName;
  RoomOptions options;
  Table playerProperties;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.Name(s.roomName);
    io.Record(s.options);
    io.Tab(s.playerProperties);
  }
};

struct Leave {
  static constexpr MsgType kType = MsgType::Leave;
  bool operator==(const Leave&) const = default;
  template <class S, class Io>
  static void Fields(S&, Io&) {}
};

struct SetRoomProps {
  static constexpr MsgType kType = MsgType::SetRoomProps;
  bool operator==(const SetRoomProps&) const = default;
  std::uint32_t requestId = 0;
  Table properties;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.U32(s.requestId);
    io.Tab(s.properties);
  }
};

struct SetPlayerProps {
  static constexpr MsgType kType = MsgType::SetPlayerProps;
  bool operator==(const SetPlayerProps&) const = default;
  std::uint32_t requestId = 0;
  std::int32_t actor = 0;
  Table properties;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.U32(s.requestId);
    io.I32(s.actor);
    io.Tab(s.properties);
  }
};

struct Instantiate {
  static constexpr MsgType kType = MsgType::Instantiate;
  bool operator==(const Instantiate&) const = default;
  std::int32_t viewId = 0;
  std::string templateName;
  Vec3 position;
  Quat rotation;
  std::uint8_t group = 0;
  ValueList data;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.I32(s.viewId);
    io.Name(s.templateName);
    io.V3(s.position);
    io.Q(s.rotation);
    io.U8(s.group);
    io.Values(s.data);
  }
};

struct Destroy {
  static constexpr MsgType kType = MsgType::Destroy;
  bool operator==(const Destroy&) const = default;
  std::int32_t viewId = 0;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.I32(s.viewId);
  }
};

struct Rpc {
  static constexpr MsgType kType = MsgType::Rpc;
  bool operator==(const Rpc&) const = default;
  std::int32_t viewId = 0;
  std::string method;
  RpcTarget target = RpcTarget::All;
  bool buffered = false;
  ValueList args;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.I32(s.viewId);
    io.Name(s.method);
    io.Enum(s.target, 1);
    io.Bool(s.buffered);
    io.Values(s.args);
  }
};

// A call that only the listed actors receive (never buffered). The sender runs it at once when
// it lists itself.
struct RpcTo {
  static constexpr MsgType kType = MsgType::RpcTo;
  bool operator==(const RpcTo&) const = default;
  std::int32_t viewId = 0;
  std::string method;
  std::vector<std::int32_t> targets;
  ValueList args;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.I32(s.viewId);
    io.Name(s.method);
    io.I32s(s.targets, limits::kMaxPlayersPerRoom);
    io.Values(s.args);
  }
};

struct State {
  static constexpr MsgType kType = MsgType::State;
  bool operator==(const State&) const = default;
  std::int32_t viewId = 0;
  std::uint32_t sequence = 0;
  ValueList values;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.I32(s.viewId);
    io.U32(s.sequence);
    io.Values(s.values);
  }
};

struct Background {
  static constexpr MsgType kType = MsgType::Background;
  bool operator==(const Background&) const = default;
  bool background = false;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.Bool(s.background);
  }
};

// ---- relay to client

struct Welcome {
  static constexpr MsgType kType = MsgType::Welcome;
  bool operator==(const Welcome&) const = default;
  double serverTime = 0;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.F64(s.serverTime);
  }
};

struct Pong {
  static constexpr MsgType kType = MsgType::Pong;
  bool operator==(const Pong&) const = default;
  double clientTime = 0;
  double serverTime = 0;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.F64(s.clientTime);
    io.F64(s.serverTime);
  }
};

struct Lobby {
  static constexpr MsgType kType = MsgType::Lobby;
  bool operator==(const Lobby&) const = default;
  std::int32_t totalPlayers = 0;
  std::int32_t totalRooms = 0;
  std::vector<RoomInfo> rooms;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.I32(s.totalPlayers);
    io.I32(s.totalRooms);
    io.Records(s.rooms, limits::kMaxListedRooms);
  }
};

// One part of the room list: parts 0 .. parts-1 in order make the whole list. Each fits one
// message whatever the rooms list, so no room can hide the others.
struct LobbyPart {
  static constexpr MsgType kType = MsgType::LobbyPart;
  bool operator==(const LobbyPart&) const = default;
  std::int32_t totalPlayers = 0;
  std::int32_t totalRooms = 0;
  std::uint16_t part = 0;
  std::uint16_t parts = 1;
  std::vector<RoomInfo> rooms;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.I32(s.totalPlayers);
    io.I32(s.totalRooms);
    io.U16(s.part);
    io.U16(s.parts);
    io.Records(s.rooms, limits::kMaxListedRooms);
  }
};

struct Joined {
  static constexpr MsgType kType = MsgType::Joined;
  bool operator==(const Joined&) const = default;
  std::string roomName;
  std::int32_t actor = 0;
  std::int32_t master = 0;
  std::int32_t maxPlayers = 0;
  bool open = true;
  bool visible = true;
  bool cleanupOnLeave = true;
  bool created = false;
  Table roomProperties;
  std::vector<PlayerInfo> players;  // everyone in the room, this player included
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.Name(s.roomName);
    io.I32(s.actor);
    io.I32(s.master);
    io.I32(s.maxPlayers);
    io.Bool(s.open);
    io.Bool(s.visible);
    io.Bool(s.cleanupOnLeave);
    io.Bool(s.created);
    io.Tab(s.roomProperties);
    io.Records(s.players, limits::kMaxPlayersPerRoom);
  }
};

struct JoinFailed {
  static constexpr MsgType kType = MsgType::JoinFailed;
  bool operator==(const JoinFailed&) const = default;
  JoinError code = JoinError::None;
  std::string reason;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.Enum(s.code, 5);
    io.Str(s.reason, limits::kMaxReasonBytes);
  }
};

struct PlayerJoined {
  static constexpr MsgType kType = MsgType::PlayerJoined;
  bool operator==(const PlayerJoined&) const = default;
  PlayerInfo player;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.Record(s.player);
  }
};

struct PlayerLeft {
  static constexpr MsgType kType = MsgType::PlayerLeft;
  bool operator==(const PlayerLeft&) const = default;
  std::int32_t actor = 0;
  bool cleanup = false;  // the player's objects and buffered calls are gone
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.I32(s.actor);
    io.Bool(s.cleanup);
  }
};

struct MasterChanged {
  static constexpr MsgType kType = MsgType::MasterChanged;
  bool operator==(const MasterChanged&) const = default;
  std::int32_t actor = 0;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.I32(s.actor);
  }
};

struct RoomPropsChanged {
  static constexpr MsgType kType = MsgType::RoomPropsChanged;
  bool operator==(const RoomPropsChanged&) const = default;
  std::int32_t sender = 0;
  Table properties;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.I32(s.sender);
    io.Tab(s.properties);
  }
};

struct PlayerPropsChanged {
  static constexpr MsgType kType = MsgType::PlayerPropsChanged;
  bool operator==(const PlayerPropsChanged&) const = default;
  std::int32_t sender = 0;
  std::int32_t target = 0;
  Table properties;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.I32(s.sender);
    io.I32(s.target);
    io.Tab(s.properties);
  }
};

// A property write the relay did not apply. `current` and `missing` give the relay's state of
// the keys the write touched, so the writer can put its copy back.
struct WriteRefused {
  static constexpr MsgType kType = MsgType::WriteRefused;
  bool operator==(const WriteRefused&) const = default;
  std::uint32_t requestId = 0;
  std::int32_t target = 0;  // 0: the room's table, else an actor's
  std::string reason;
  Table current;
  std::vector<std::string> missing;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.U32(s.requestId);
    io.I32(s.target);
    io.Str(s.reason, limits::kMaxReasonBytes);
    io.Tab(s.current);
    io.Names(s.missing, limits::kMaxTableEntries);
  }
};

struct Instantiated {
  static constexpr MsgType kType = MsgType::Instantiated;
  bool operator==(const Instantiated&) const = default;
  std::int32_t owner = 0;
  std::int32_t viewId = 0;
  std::string templateName;
  Vec3 position;
  Quat rotation;
  std::uint8_t group = 0;
  ValueList data;
  double serverTime = 0;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.I32(s.owner);
    io.I32(s.viewId);
    io.Name(s.templateName);
    io.V3(s.position);
    io.Q(s.rotation);
    io.U8(s.group);
    io.Values(s.data);
    io.F64(s.serverTime);
  }
};

struct Destroyed {
  static constexpr MsgType kType = MsgType::Destroyed;
  bool operator==(const Destroyed&) const = default;
  std::int32_t viewId = 0;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.I32(s.viewId);
  }
};

struct RpcCall {
  static constexpr MsgType kType = MsgType::RpcCall;
  bool operator==(const RpcCall&) const = default;
  std::int32_t sender = 0;  // stamped by the relay
  std::int32_t viewId = 0;
  std::string method;
  ValueList args;
  double serverTime = 0;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.I32(s.sender);
    io.I32(s.viewId);
    io.Name(s.method);
    io.Values(s.args);
    io.F64(s.serverTime);
  }
};

struct StateSample {
  static constexpr MsgType kType = MsgType::StateSample;
  bool operator==(const StateSample&) const = default;
  std::int32_t sender = 0;
  std::int32_t viewId = 0;
  std::uint32_t sequence = 0;
  double serverTime = 0;  // the relay's clock when the sample passed through it
  ValueList values;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.I32(s.sender);
    io.I32(s.viewId);
    io.U32(s.sequence);
    io.F64(s.serverTime);
    io.Values(s.values);
  }
};

struct Left {
  static constexpr MsgType kType = MsgType::Left;
  bool operator==(const Left&) const = default;
  template <class S, class Io>
  static void Fields(S&, Io&) {}
};

struct Notice {
  static constexpr MsgType kType = MsgType::Notice;
  bool operator==(const Notice&) const = default;
  NoticeCode code = NoticeCode::Info;
  std::string text;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.Enum(s.code, 2);
    io.Str(s.text, limits::kMaxReasonBytes);
  }
};

struct PlayerRenamed {
  static constexpr MsgType kType = MsgType::PlayerRenamed;
  bool operator==(const PlayerRenamed&) const = default;
  std::int32_t actor = 0;
  std::string name;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.I32(s.actor);
    io.Name(s.name);
  }
};

// Sent just before the relay closes the connection: why, as a code and as text for logs.
struct Closing {
  static constexpr MsgType kType = MsgType::Closing;
  bool operator==(const Closing&) const = default;
  CloseReason reason = CloseReason::None;
  std::string text;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.Reason(s.reason);
    io.Str(s.text, limits::kMaxReasonBytes);
  }
};

// The room asked for is held by another relay: the client reconnects to it there and asks again
// (protocol 3).
struct Redirect {
  static constexpr MsgType kType = MsgType::Redirect;
  bool operator==(const Redirect&) const = default;
  std::string host;
  std::uint16_t port = 0;
  std::string roomName;
  template <class S, class Io>
  static void Fields(S& s, Io& io) {
    io.Str(s.host, limits::kMaxNameBytes);
    io.U16(s.port);
    io.Name(s.roomName);
  }
};

}  // namespace msg

using ClientMessage = std::variant<msg::Hello, msg::Ping, msg::SetName, msg::JoinOrCreate, msg::Leave,
                                   msg::SetRoomProps, msg::SetPlayerProps, msg::Instantiate, msg::Destroy, msg::Rpc,
                                   msg::State, msg::Background, msg::RpcTo>;
using RelayMessage =
    std::variant<msg::Welcome, msg::Pong, msg::Lobby, msg::Joined, msg::JoinFailed, msg::PlayerJoined, msg::PlayerLeft,
                 msg::MasterChanged, msg::RoomPropsChanged, msg::PlayerPropsChanged, msg::WriteRefused,
                 msg::Instantiated, msg::Destroyed, msg::RpcCall, msg::StateSample, msg::Left, msg::Notice,
                 msg::PlayerRenamed, msg::Closing, msg::LobbyPart, msg::Redirect>;

// Encodes into `out` (cleared first). False, with `error` set, when a field breaks its bound.
bool Encode(const ClientMessage& message, std::vector<std::uint8_t>& out, std::string* error = nullptr);
bool Encode(const RelayMessage& message, std::vector<std::uint8_t>& out, std::string* error = nullptr);

template <class M>
struct Decoded {
  std::optional<M> message;
  std::string error;  // why the bytes are malformed, when `message` is empty
};
// Decodes one whole message; trailing bytes, unknown types and broken bounds are errors.
[[nodiscard]] Decoded<ClientMessage> DecodeClientMessage(std::span<const std::uint8_t> bytes);
[[nodiscard]] Decoded<RelayMessage> DecodeRelayMessage(std::span<const std::uint8_t> bytes);

// A client's state message read in place: its header, and its values as they are on the wire
// (a view into the bytes it was read from).
struct StateView {
  std::int32_t viewId = 0;
  std::uint32_t sequence = 0;
  std::span<const std::uint8_t> values;
};
// Checks the bytes exactly as DecodeClientMessage would check a state message, without building
// its values. Empty when they are one, else the cause.
[[nodiscard]] std::string ReadStateInPlace(std::span<const std::uint8_t> bytes, StateView& out);
// The relayed sample of `state` into `out` (cleared first): it decodes as the StateSample with
// the same fields, and is byte for byte what Encode makes of that when `state` came from Encode.
void WriteStateSample(std::int32_t sender, const StateView& state, double serverTime, std::vector<std::uint8_t>& out);

// The type byte of an encoded message, or 0 for an empty one.
// Relayed samples packed in one datagram: the type, a count, then each sample as
// WriteStateSample wrote it, after its length (two bytes).
void BeginStateBatch(std::vector<std::uint8_t>& out);
// Appends `sample`; false (and nothing appended) when the batch would pass its bound or count.
bool AppendToStateBatch(std::vector<std::uint8_t>& batch, std::span<const std::uint8_t> sample);
std::size_t StateBatchCount(std::span<const std::uint8_t> batch);
// The samples of a batch, in order, each still to be decoded; an error when it is malformed.
[[nodiscard]] std::string ReadStateBatch(std::span<const std::uint8_t> bytes,
                                         std::vector<std::span<const std::uint8_t>>& samples);

inline std::uint8_t PeekType(std::span<const std::uint8_t> bytes) { return bytes.empty() ? 0 : bytes[0]; }

}  // namespace net
