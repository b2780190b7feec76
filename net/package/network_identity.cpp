/*
 * Gives an engine object its number in the room and hands registration and outgoing calls to the
 * engine's NetworkClient, refusing to send while viewId_ is still 0.
 */
#include "net/package/network_identity.h"

#include "engine/core/engine.h"
#include "net/package/network_client.h"
#include "net/protocol/limits.h"

namespace net {

NetworkClient& NetworkIdentity::Client() const { return GetEngine().Get<NetworkClient>(); }

void NetworkIdentity::OnDestroy() {
  // Find can give null, so an object destroyed when there is no client has nothing to unregister.
  if (NetworkClient* client = GetEngine().Find<NetworkClient>()) client->Unregister(*this);
}

bool NetworkIdentity::SetViewId(std::int32_t viewId) {
  if (viewId <= 0 || viewId >= limits::kIdsPerActor) return false;
  // Owner 0 marks a scene object: IsMine then follows whichever peer is the master client at the
  // moment of asking.
  owner_ = 0;
  return Client().Register(*this, viewId);
}

bool NetworkIdentity::IsMine() const {
  const NetworkClient* client = GetEngine().Find<NetworkClient>();
  if (client == nullptr) return false;
  return owner_ == 0 ? client->IsMasterClient() : owner_ == client->LocalActor();
}

bool NetworkIdentity::SendRpc(const std::string& method, RpcTarget target, const ValueList& args, bool buffered) {
  if (viewId_ == 0) return false;
  return Client().Core().Rpc(viewId_, method, target, args, buffered);
}

bool NetworkIdentity::SendRpcTo(const std::string& method, const std::vector<std::int32_t>& actors,
                                const ValueList& args) {
  if (viewId_ == 0) return false;
  return Client().Core().RpcTo(viewId_, method, actors, args);
}

}  // namespace net
