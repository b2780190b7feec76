#pragma once
// The network identity of an engine object: its number in the room, its owner, and the door
// through which its components send remote calls. Networked objects get one when the client
// package creates them; scene objects that every peer has (the round controller, 100) set a
// fixed identity themselves.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "net/package/value_convert.h"
#include "net/protocol/messages.h"

namespace net {

class NetworkClient;

class NetworkIdentity : public engine::Behaviour<NetworkIdentity> {
 public:
  static constexpr std::string_view kTypeName = "NetworkIdentity";
  std::string_view TypeName() const override { return kTypeName; }
  void OnDestroy() override;

  std::int32_t ViewId() const { return viewId_; }
  // Gives a scene object a fixed identity (1 to 999), the same on every peer.
  // False when the identity is out of range or already taken.
  [[nodiscard]] bool SetViewId(std::int32_t viewId);
  std::int32_t OwnerActor() const { return owner_; }
  // This peer owns the object (for scene objects: this peer is the master client).
  bool IsMine() const;
  const ValueList& InstantiationData() const { return data_; }
  const std::string& TemplateName() const { return templateName_; }

  // A call by name on this object's copies; a call to all runs here at once.
  template <class... Args>
  [[nodiscard]] bool Rpc(const std::string& method, RpcTarget target, const Args&... args) {
    return SendRpc(method, target, ValueList{ToValue(args)...}, false);
  }
  template <class... Args>
  [[nodiscard]] bool RpcBuffered(const std::string& method, RpcTarget target, const Args&... args) {
    return SendRpc(method, target, ValueList{ToValue(args)...}, true);
  }
  // A call that only the listed actors' copies receive (this one at once, if listed).
  template <class... Args>
  [[nodiscard]] bool RpcTo(const std::string& method, const std::vector<std::int32_t>& actors, const Args&... args) {
    return SendRpcTo(method, actors, ValueList{ToValue(args)...});
  }
  [[nodiscard]] bool SendRpc(const std::string& method, RpcTarget target, const ValueList& args, bool buffered);
  [[nodiscard]] bool SendRpcTo(const std::string& method, const std::vector<std::int32_t>& actors,
                               const ValueList& args);

 private:
  friend class NetworkClient;
  NetworkClient& Client() const;
  std::int32_t viewId_ = 0;
  std::int32_t owner_ = 0;
  std::string templateName_;
  ValueList data_;
};

}  // namespace net
