#pragma once
// What the client core reports while it processes the relay's messages, in order.
#include <cstdint>
#include <string>
#include <variant>

#include "net/protocol/close_reason.h"
#include "net/protocol/messages.h"

namespace net {

namespace ev {
struct Connected {};
struct ConnectionFailed : ConnectionEnd {};
struct Disconnected : ConnectionEnd {};
struct LobbyUpdated {};
struct JoinedRoom {
  bool created = false;
};
struct JoinFailed {
  JoinError code = JoinError::None;
  std::string reason;
};
struct CreateFailed {
  std::string reason;
};
struct LeftRoom {};
struct PlayerJoined {
  std::int32_t actor = 0;
};
// The player is already gone from the list; `name` and `properties` are its last state.
struct PlayerLeft {
  std::int32_t actor = 0;
  std::string name;
  Table properties;
};
struct MasterSwitched {
  std::int32_t actor = 0;
};
struct RoomPropertiesChanged {
  std::int32_t sender = 0;
  Table changed;
};
struct PlayerPropertiesChanged {
  std::int32_t sender = 0;
  std::int32_t actor = 0;
  Table changed;
};
// A property write that the relay refused; the local copy has been put back already.
struct WriteRefused {
  std::int32_t target = 0;
  std::string reason;
};
struct Notice {
  std::string text;
};
// A networked object another peer created, as the relay announced it.
struct ObjectCreated : msg::Instantiated {};
struct ObjectDestroyed {
  std::int32_t viewId = 0;
};
struct RpcReceived {
  std::int32_t sender = 0;
  std::int32_t viewId = 0;
  std::string method;
  ValueList args;
  double serverTime = 0;
};
struct StateReceived {
  std::int32_t sender = 0;
  std::int32_t viewId = 0;
  double serverTime = 0;
  ValueList values;
};
}  // namespace ev

using ClientEvent =
    std::variant<ev::Connected, ev::ConnectionFailed, ev::Disconnected, ev::LobbyUpdated, ev::JoinedRoom,
                 ev::JoinFailed, ev::CreateFailed, ev::LeftRoom, ev::PlayerJoined, ev::PlayerLeft, ev::MasterSwitched,
                 ev::RoomPropertiesChanged, ev::PlayerPropertiesChanged, ev::WriteRefused, ev::Notice,
                 ev::ObjectCreated, ev::ObjectDestroyed, ev::RpcReceived, ev::StateReceived>;

}  // namespace net
