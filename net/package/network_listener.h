#pragma once
// The client package's notifications, for game components. A component that derives from this
// and registers itself (NetworkClient::AddListener) is told on the engine's main thread between
// frames; a destroyed listener is skipped and forgotten.
#include <string>

#include "net/protocol/close_reason.h"
#include "net/protocol/value.h"

namespace net {

struct Player;

class NetworkListener {
 public:
  virtual ~NetworkListener() = default;
  virtual void OnConnected() {}
  // Why, as a code to act on (end.reason) and a cause for logs.
  virtual void OnConnectionFailed(const ConnectionEnd& /*end*/) {}
  virtual void OnDisconnected(const ConnectionEnd& /*end*/) {}
  virtual void OnRoomListUpdated() {}
  virtual void OnJoinedRoom() {}
  virtual void OnCreateRoomFailed(const std::string& /*reason*/) {}
  virtual void OnJoinRoomFailed(const std::string& /*reason*/) {}
  virtual void OnLeftRoom() {}
  virtual void OnPlayerJoined(const Player& /*player*/) {}
  virtual void OnPlayerLeft(const Player& /*player*/) {}
  virtual void OnMasterClientSwitched(const Player& /*newMaster*/) {}
  virtual void OnRoomPropertiesChanged(const Table& /*changed*/) {}
  virtual void OnPlayerPropertiesChanged(const Player& /*player*/, const Table& /*changed*/) {}
  // A property write of this peer was refused by the relay; the local copy is already put back.
  virtual void OnPropertyWriteRefused(const std::string& /*reason*/) {}
};

}  // namespace net
