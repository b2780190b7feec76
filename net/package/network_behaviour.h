#pragma once
// What a game component offers the network: remote calls by name, and the state stream (a
// hook called at the send rate, writing on the owner's copy and reading on the others).
// Components derive from their engine behaviour and from this:
//   class PlayerNetwork : public engine::Behaviour<PlayerNetwork>, public net::NetworkBehaviour
#include "net/package/rpc_table.h"
#include "net/package/state_stream.h"

namespace net {

class NetworkBehaviour {
 public:
  virtual ~NetworkBehaviour() = default;
  virtual void RegisterRpcs(RpcTable& /*table*/) {}
  // Whether OnSerializeState takes part in the state stream.
  virtual bool StreamsState() const { return false; }
  virtual void OnSerializeState(StateStream& /*stream*/, const MessageInfo& /*info*/) {}
};

}  // namespace net
