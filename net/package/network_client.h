#pragma once
// The game's networking package: one per engine instance (engine.Get<net::NetworkClient>()).
// Everything it reports, remote calls and state samples included, is dispatched on the
// engine's main thread at the start of a frame, before the fixed steps; the transport is
// pumped there too. Networked objects are engine objects made from templates, carrying a
// NetworkIdentity.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/module.h"
#include "engine/math/types.h"
#include "net/client/client_core.h"
#include "net/package/creation_rules.h"

namespace engine {
class Engine;
class Component;
}  // namespace engine

namespace net {

class NetworkIdentity;
class NetworkListener;
struct MessageInfo;

class NetworkClient final : public engine::Module {
 public:
  static constexpr engine::ModuleStage kStage = engine::ModuleStage::Network;
  static constexpr int kDefaultSendRate = 20;

  explicit NetworkClient(engine::Engine& engine);
  ~NetworkClient() override;

  // Where connections go through: UDP through ENet unless a test gives its own.
  void SetTransports(TransportFactory transports);
  ClientCore& Core() { return core_; }
  const ClientCore& Core() const { return core_; }

  // --- connection ---
  // The bool results below are false when the request is refused here (see Core().LastError()):
  // nothing was sent.
  [[nodiscard]] bool Connect(const ClientSettings& settings) { return core_.Connect(settings); }
  void Disconnect() { core_.Disconnect(); }
  ConnectionState State() const { return core_.State(); }
  bool IsConnected() const { return core_.IsConnected(); }
  void SetPreferredRegion(std::string region) { core_.SetRegion(std::move(region)); }
  void SetBackgroundTimeout(float seconds) { core_.SetBackgroundTimeout(seconds); }
  void SetBackground(bool background) { core_.SetBackground(background); }
  int RoundTripMs() const { return core_.RoundTripMs(); }
  double ServerTime() const { return core_.ServerTime(); }

  // --- lobby ---
  const std::vector<RoomInfo>& RoomList() const { return core_.Rooms(); }
  int PlayersOnline() const { return core_.PlayersOnline(); }
  int RoomsOnline() const { return core_.RoomsOnline(); }

  // --- room and players ---
  void SetPlayerName(std::string name) { core_.SetPlayerName(std::move(name)); }
  const std::string& PlayerName() const { return core_.PlayerName(); }
  [[nodiscard]] bool JoinOrCreateRoom(const std::string& name, const RoomOptions& options) {
    return core_.JoinOrCreate(name, options);
  }
  [[nodiscard]] bool LeaveRoom() { return core_.Leave(); }
  bool InRoom() const { return core_.InRoom(); }
  const RoomState* CurrentRoom() const { return core_.Room(); }
  std::int32_t LocalActor() const { return core_.LocalActor(); }
  const Player* LocalPlayer() const { return core_.FindPlayer(core_.LocalActor()); }
  const Player* FindPlayer(std::int32_t actor) const { return core_.FindPlayer(actor); }
  const std::vector<Player>& Players() const;
  bool IsMasterClient() const { return core_.IsMaster(); }
  const Player* MasterClient() const { return core_.Room() ? core_.FindPlayer(core_.Room()->master) : nullptr; }
  [[nodiscard]] bool SetRoomProperties(const Table& changes) { return core_.SetRoomProperties(changes); }
  [[nodiscard]] bool SetPlayerProperties(std::int32_t actor, const Table& changes) {
    return core_.SetPlayerProperties(actor, changes);
  }
  [[nodiscard]] bool SetLocalPlayerProperties(const Table& changes) {
    return core_.SetPlayerProperties(core_.LocalActor(), changes);
  }

  // --- processing of incoming messages ---
  void PauseMessages() { core_.Pause(); }
  void ResumeMessages() { core_.Resume(); }
  bool MessagesPaused() const { return core_.Paused(); }

  // --- networked objects ---
  // The templates peers may create from (the game gives them). A creation outside them is
  // refused here, and on every receiving peer with one log line: the object is not made, and
  // the calls and samples that later come for it are dropped.
  void SetCreationRules(CreationRules rules) { rules_ = std::move(rules); }
  const CreationRules& Rules() const { return rules_; }
  // Creates the object from `templateName` here and on every peer; nullptr when not in a room,
  // there is no such template or the rules refuse it.
  engine::GameObject* Instantiate(std::string_view templateName, engine::Vec3 position, engine::Quat rotation,
                                  std::uint8_t group = 0, const ValueList& data = {});
  // Destroys a networked object here and on every peer (its owner or the master client only).
  [[nodiscard]] bool Destroy(engine::GameObject* object);
  NetworkIdentity* FindIdentity(std::int32_t viewId) const;

  // --- the state stream ---
  int SendRate() const { return sendRate_; }
  void SetSendRate(int perSecond) { sendRate_ = perSecond < 1 ? 1 : perSecond; }

  // --- notifications ---
  // `listener` must be a component that also derives from NetworkListener.
  void AddListener(engine::Component* listener);
  void RemoveListener(engine::Component* listener);

  // --- engine hooks ---
  void OnFrameBegin() override;

 private:
  friend class NetworkIdentity;
  bool Register(NetworkIdentity& identity, std::int32_t viewId);
  void Unregister(const NetworkIdentity& identity);
  void OnEvent(const ClientEvent& e);
  void Notify(const std::function<void(NetworkListener&)>& call);
  void DeliverRpc(const ev::RpcReceived& call);
  void DeliverState(const ev::StateReceived& sample);
  void CreateRemote(const ev::ObjectCreated& created);
  void DestroyLocal(std::int32_t viewId);
  // Why the rules refuse a creation from `templateName` by `owner`; empty when they allow it.
  std::string CreationRefusal(std::string_view templateName, std::int32_t owner) const;
  void SendStates();
  MessageInfo InfoFor(std::int32_t sender, double serverTime) const;

  engine::Engine& engine_;
  ClientCore core_;
  std::unordered_map<std::int32_t, engine::Ref<NetworkIdentity>> identities_;
  std::vector<engine::Ref<engine::Component>> listeners_;
  CreationRules rules_;
  std::unordered_set<std::int32_t> refused_;  // identities of refused creations
  int sendRate_ = kDefaultSendRate;
  double nextSend_ = 0;
};

}  // namespace net
