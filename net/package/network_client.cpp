/*
 * Connects the client core to the engine's objects. Each frame the core is updated first, and its
 * events arrive in OnEvent, which creates or destroys game objects, delivers calls and state
 * samples to behaviours, or tells the listeners; after that the states of the local client's own
 * objects are sent. Everything meets in identities_, which maps network ids to weakly held
 * identity components, so a found entry may still yield null. Creation rules are applied alike to
 * local and remote creations.
 */
#include "net/package/network_client.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "net/package/network_behaviour.h"
#include "net/package/network_identity.h"
#include "net/package/network_listener.h"
#include "net/transport/client_transport.h"

namespace net {

namespace {
engine::Vec3 ToEngine(const Vec3& v) { return {v.x, v.y, v.z}; }
engine::Quat ToEngine(const Quat& q) { return engine::Quat(q.w, q.x, q.y, q.z); }
// Lets Players return a reference even when there is no room.
const std::vector<Player> kNoPlayers;
}  // namespace

// The callback captures this, so the client has to stay at the same address while the core exists.
NetworkClient::NetworkClient(engine::Engine& engine)
    : engine_(engine), core_(MakeClientTransport, [this](const ClientEvent& e) { OnEvent(e); }) {}

NetworkClient::~NetworkClient() = default;

void NetworkClient::SetTransports(TransportFactory transports) { core_.SetTransports(std::move(transports)); }

// The reference leads into the current room's state, so callers should fetch it again rather than
// keep it across room changes.
const std::vector<Player>& NetworkClient::Players() const { return core_.Room() ? core_.Room()->players : kNoPlayers; }

void NetworkClient::OnFrameBegin() {
  // Unscaled time keeps the network running at its usual pace when game time is slowed or paused.
  core_.Update(engine_.GetTime().unscaledTime);
  SendStates();
}

// ------------------------------------------------------------------ objects

bool NetworkClient::Register(NetworkIdentity& identity, std::int32_t viewId) {
  auto it = identities_.find(viewId);
  // Only another live identity blocks the id. An entry whose component is gone is simply
  // overwritten, and registering the same identity again succeeds.
  if (it != identities_.end() && it->second.Get() != nullptr && it->second.Get() != &identity) {
    engine_.GetLog().Error("network identity " + std::to_string(viewId) + " is already taken");
    return false;
  }
  // An identity that moves to a new id gives up its old entry, so it is not listed twice.
  if (identity.viewId_ != 0 && identity.viewId_ != viewId) identities_.erase(identity.viewId_);
  identity.viewId_ = viewId;
  identities_[viewId] = engine::Ref<NetworkIdentity>(&identity);
  return true;
}

void NetworkClient::Unregister(const NetworkIdentity& identity) {
  auto it = identities_.find(identity.viewId_);
  // The entry is removed only if it is this identity's own or already dead; a different live
  // identity under the same id stays registered.
  if (it != identities_.end() && (it->second.Get() == &identity || it->second.Get() == nullptr)) identities_.erase(it);
}

// Null can mean an id that was not registered or one whose component has since been destroyed.
NetworkIdentity* NetworkClient::FindIdentity(std::int32_t viewId) const {
  auto it = identities_.find(viewId);
  return it == identities_.end() ? nullptr : it->second.Get();
}

engine::GameObject* NetworkClient::Instantiate(std::string_view templateName, engine::Vec3 position,
                                               engine::Quat rotation, std::uint8_t group, const ValueList& data) {
  // Checked before the relay is told, as otherwise the other peers would hear of an object this
  // client cannot build.
  if (engine_.Templates().Find(templateName) == nullptr) {
    engine_.GetLog().Error("networked creation: no template \"" + std::string(templateName) + "\"");
    return nullptr;
  }
  if (const std::string refusal = CreationRefusal(templateName, core_.LocalActor()); !refusal.empty()) {
    engine_.GetLog().Error("networked creation refused: " + refusal);
    return nullptr;
  }
  // The core assigns the id and announces the object before anything is built locally. If that
  // fails, no local object is left over.
  const std::int32_t viewId = core_.Instantiate(std::string(templateName), Vec3{position.x, position.y, position.z},
                                                Quat{rotation.w, rotation.x, rotation.y, rotation.z}, group, data);
  if (viewId == 0) {
    engine_.GetLog().Error("networked creation of \"" + std::string(templateName) + "\" failed: " + core_.LastError());
    return nullptr;
  }
  engine::GameObject* object = engine_.Instantiate(templateName, position, rotation);
  if (object == nullptr) return nullptr;
  NetworkIdentity* identity = object->GetComponent<NetworkIdentity>();
  // A template without an identity component gets one here, so any template can be networked.
  if (identity == nullptr) identity = object->AddComponent<NetworkIdentity>();
  identity->owner_ = core_.LocalActor();
  identity->templateName_ = std::string(templateName);
  identity->data_ = data;
  Register(*identity, viewId);
  return object;
}

bool NetworkClient::Destroy(engine::GameObject* object) {
  if (object == nullptr) return false;
  NetworkIdentity* identity = object->GetComponent<NetworkIdentity>();
  // Owner 0 marks an identity that was not created over the network, such as a scene object; those
  // are not destroyed this way.
  if (identity == nullptr || identity->owner_ == 0) return false;
  // The core checks for ownership or master rights. The local object goes only after the core has
  // accepted.
  if (!core_.Destroy(identity->viewId_)) {
    engine_.GetLog().Warning("networked destruction refused: " + core_.LastError());
    return false;
  }
  // Unregistered first, so calls and samples no longer find an object that is about to go.
  Unregister(*identity);
  engine_.Destroy(object);
  return true;
}

std::string NetworkClient::CreationRefusal(std::string_view templateName, std::int32_t owner) const {
  if (rules_.Empty()) return {};
  int live = 0;
  for (const auto& [viewId, ref] : identities_) {
    const NetworkIdentity* identity = ref.Get();
    // Objects already asked to be destroyed do not count. With a limit of one, an owner can thus
    // replace its object without waiting for the old one to disappear.
    if (identity != nullptr && identity->owner_ == owner && identity->templateName_ == templateName &&
        !identity->Object().DestroyRequested())
      ++live;
  }
  // Judged for the given owner, not for the local client, because remote creations pass through
  // here too.
  const bool byMaster = core_.Room() != nullptr && core_.Room()->master == owner;
  return rules_.Refusal(templateName, byMaster, live);
}

void NetworkClient::CreateRemote(const ev::ObjectCreated& created) {
  if (const std::string refusal = CreationRefusal(created.templateName, created.owner); !refusal.empty()) {
    engine_.GetLog().Warning("networked object " + std::to_string(created.viewId) + " of actor " +
                             std::to_string(created.owner) + " refused: " + refusal);
    // Remembered so that later calls to this id are dropped quietly instead of each logging an
    // unknown object.
    refused_.insert(created.viewId);
    return;
  }
  engine::GameObject* object =
      engine_.Instantiate(created.templateName, ToEngine(created.position), ToEngine(created.rotation));
  if (object == nullptr) {
    engine_.GetLog().Error("networked object " + std::to_string(created.viewId) + ": no template \"" +
                           created.templateName + "\"");
    return;
  }
  NetworkIdentity* identity = object->GetComponent<NetworkIdentity>();
  if (identity == nullptr) identity = object->AddComponent<NetworkIdentity>();
  identity->owner_ = created.owner;
  identity->templateName_ = created.templateName;
  identity->data_ = created.data;
  Register(*identity, created.viewId);
}

void NetworkClient::DestroyLocal(std::int32_t viewId) {
  // A refused creation has no local object, so forgetting its id is all there is to do for it.
  refused_.erase(viewId);
  auto it = identities_.find(viewId);
  if (it == identities_.end()) return;
  NetworkIdentity* identity = it->second.Get();
  // The identity pointer is taken before the entry is erased and the object destroyed.
  identities_.erase(it);
  if (identity != nullptr) engine_.Destroy(&identity->Object());
}

// ------------------------------------------------------------------ calls and state

MessageInfo NetworkClient::InfoFor(std::int32_t sender, double serverTime) const {
  // The sender pointer is null when that player is no longer in the room. It leads into the player
  // list, so handlers should not keep it beyond the call.
  return MessageInfo{.senderActor = sender, .sender = core_.FindPlayer(sender), .serverTime = serverTime};
}

void NetworkClient::DeliverRpc(const ev::RpcReceived& call) {
  if (refused_.contains(call.viewId)) return;  // its creation was refused, and said so once
  NetworkIdentity* identity = FindIdentity(call.viewId);
  if (identity == nullptr) {
    engine_.GetLog().Warning("remote call \"" + call.method + "\" for unknown object " + std::to_string(call.viewId) +
                             " dropped");
    return;
  }
  const MessageInfo info = InfoFor(call.sender, call.serverTime);
  // The first behaviour that offers the method takes the call; later ones are not asked, even if
  // they offer the same name.
  for (NetworkBehaviour* behaviour : identity->Object().GetComponents<NetworkBehaviour>()) {
    RpcTable table;
    // The table is filled anew for every call, so RegisterRpcs runs often and should do nothing
    // but register.
    behaviour->RegisterRpcs(table);
    if (const RpcTable::Handler* handler = table.Find(call.method)) {
      std::string error;
      if (!(*handler)(call.args, info, error))
        engine_.GetLog().Warning("remote call \"" + call.method + "\" on object " + std::to_string(call.viewId) +
                                 " dropped: " + error);
      return;
    }
  }
  engine_.GetLog().Warning("remote call \"" + call.method + "\": object " + std::to_string(call.viewId) +
                           " has no such method");
}

void NetworkClient::DeliverState(const ev::StateReceived& sample) {
  NetworkIdentity* identity = FindIdentity(sample.viewId);
  // Samples for unknown objects are dropped without a log entry, unlike calls, as they arrive
  // continuously.
  if (identity == nullptr) return;
  const MessageInfo info = InfoFor(sample.sender, sample.serverTime);
  // All behaviours of the object read from this one stream, one after another. Each has to read
  // exactly what its counterpart wrote, and the streaming components must come in the same order
  // on every peer.
  StateStream stream = StateStream::Reader(sample.values);
  for (NetworkBehaviour* behaviour : identity->Object().GetComponents<NetworkBehaviour>())
    if (behaviour->StreamsState()) behaviour->OnSerializeState(stream, info);
}

void NetworkClient::SendStates() {
  if (!core_.InRoom()) return;
  const double now = engine_.GetTime().unscaledTime;
  if (now < nextSend_) return;
  const double interval = 1.0 / sendRate_;
  // At 10 sends a second, a send due at 2.00 but made at 2.03 sets the next to 2.10, not 2.13, so
  // late frames do not lower the rate. After a stall until 5.00 the result is 5.00 rather than
  // 2.10, so missed sends are not made up in a burst.
  nextSend_ = std::max(nextSend_ + interval, now);
  const MessageInfo info = InfoFor(core_.LocalActor(), core_.ServerTime());
  // The hooks run while identities_ is being walked, so OnSerializeState must not register or
  // unregister identities.
  for (auto& [viewId, ref] : identities_) {
    NetworkIdentity* identity = ref.Get();
    // Only the responsible client writes an object's state, and inactive objects send nothing.
    if (identity == nullptr || !identity->IsMine() || !identity->Object().ActiveInHierarchy()) continue;
    StateStream stream = StateStream::Writer();
    for (NetworkBehaviour* behaviour : identity->Object().GetComponents<NetworkBehaviour>())
      if (behaviour->StreamsState()) behaviour->OnSerializeState(stream, info);
    // An object whose behaviours wrote nothing causes no message.
    if (!stream.Values().empty() && !core_.SendState(viewId, stream.Values()))
      engine_.GetLog().Warning("state of object " + std::to_string(viewId) + " not sent: " + core_.LastError());
  }
}

// ------------------------------------------------------------------ notifications

void NetworkClient::AddListener(engine::Component* listener) {
  // Components that do not implement NetworkListener are ignored, as are repeated additions, so a
  // listener is told once per event.
  if (listener == nullptr || dynamic_cast<NetworkListener*>(listener) == nullptr) return;
  for (const auto& l : listeners_)
    if (l.Get() == listener) return;
  listeners_.emplace_back(listener);
}

void NetworkClient::RemoveListener(engine::Component* listener) {
  // Entries of destroyed components are swept out along with the one asked for.
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [&](const engine::Ref<engine::Component>& l) { return l.Get() == listener || !l; }),
                   listeners_.end());
}

void NetworkClient::Notify(const std::function<void(NetworkListener&)>& call) {
  // A copy: listeners may add or remove listeners while being told.
  const std::vector<engine::Ref<engine::Component>> now = listeners_;
  // Each reference is resolved just before its call, so a listener destroyed by an earlier one is
  // skipped. One that was merely removed during the round is still told this time, and one added
  // waits for the next event.
  for (const auto& ref : now)
    if (engine::Component* c = ref.Get())
      if (auto* listener = dynamic_cast<NetworkListener*>(c)) call(*listener);
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](const auto& l) { return !l; }),
                   listeners_.end());
}

void NetworkClient::OnEvent(const ClientEvent& event) {
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, ev::Connected>) {
          Notify([](NetworkListener& l) { l.OnConnected(); });
        } else if constexpr (std::is_same_v<E, ev::ConnectionFailed>) {
          engine_.GetLog().Warning("connection failed: " + e.cause + " [" + std::to_string(WordOf(e.reason)) + "]");
          Notify([&](NetworkListener& l) { l.OnConnectionFailed(e); });
        } else if constexpr (std::is_same_v<E, ev::Disconnected>) {
          engine_.GetLog().Info("disconnected: " + e.cause + " [" + std::to_string(WordOf(e.reason)) + "]");
          Notify([&](NetworkListener& l) { l.OnDisconnected(e); });
        } else if constexpr (std::is_same_v<E, ev::LobbyUpdated>) {
          Notify([](NetworkListener& l) { l.OnRoomListUpdated(); });
        } else if constexpr (std::is_same_v<E, ev::JoinedRoom>) {
          Notify([](NetworkListener& l) { l.OnJoinedRoom(); });
        } else if constexpr (std::is_same_v<E, ev::JoinFailed>) {
          Notify([&](NetworkListener& l) { l.OnJoinRoomFailed(e.reason); });
        } else if constexpr (std::is_same_v<E, ev::CreateFailed>) {
          Notify([&](NetworkListener& l) { l.OnCreateRoomFailed(e.reason); });
        } else if constexpr (std::is_same_v<E, ev::LeftRoom>) {
          // Ids are gathered first because DestroyLocal erases from identities_. Identities with
          // owner 0 belong to the scene and stay.
          std::vector<std::int32_t> networked;
          for (const auto& [viewId, ref] : identities_)
            if (ref && ref->OwnerActor() != 0) networked.push_back(viewId);
          for (std::int32_t viewId : networked) DestroyLocal(viewId);
          // Ids can recur in the next room, where an old refusal would silence calls to a valid
          // object.
          refused_.clear();
          Notify([](NetworkListener& l) { l.OnLeftRoom(); });
        } else if constexpr (std::is_same_v<E, ev::PlayerJoined>) {
          if (const Player* p = core_.FindPlayer(e.actor)) {
            // Listeners get a copy, since one of them may cause the player list to change and
            // leave the pointer invalid. The cases below that look up a player do the same.
            const Player copy = *p;
            Notify([&](NetworkListener& l) { l.OnPlayerJoined(copy); });
          }
        } else if constexpr (std::is_same_v<E, ev::PlayerLeft>) {
          // The player is already gone from the core's list, so the listener's view is rebuilt
          // from the event.
          const Player gone{.actor = e.actor, .name = e.name, .properties = e.properties};
          Notify([&](NetworkListener& l) { l.OnPlayerLeft(gone); });
        } else if constexpr (std::is_same_v<E, ev::MasterSwitched>) {
          if (const Player* p = core_.FindPlayer(e.actor)) {
            const Player copy = *p;
            Notify([&](NetworkListener& l) { l.OnMasterClientSwitched(copy); });
          }
        } else if constexpr (std::is_same_v<E, ev::RoomPropertiesChanged>) {
          Notify([&](NetworkListener& l) { l.OnRoomPropertiesChanged(e.changed); });
        } else if constexpr (std::is_same_v<E, ev::PlayerPropertiesChanged>) {
          if (const Player* p = core_.FindPlayer(e.actor)) {
            const Player copy = *p;
            Notify([&](NetworkListener& l) { l.OnPlayerPropertiesChanged(copy, e.changed); });
          }
        } else if constexpr (std::is_same_v<E, ev::WriteRefused>) {
          engine_.GetLog().Warning("property write refused by the relay: " + e.reason);
          Notify([&](NetworkListener& l) { l.OnPropertyWriteRefused(e.reason); });
        } else if constexpr (std::is_same_v<E, ev::Notice>) {
          // Notices are only logged; no listener is told.
          engine_.GetLog().Warning("relay: " + e.text);
        } else if constexpr (std::is_same_v<E, ev::ObjectCreated>) {
          CreateRemote(e);
        } else if constexpr (std::is_same_v<E, ev::ObjectDestroyed>) {
          DestroyLocal(e.viewId);
        } else if constexpr (std::is_same_v<E, ev::RpcReceived>) {
          DeliverRpc(e);
        } else if constexpr (std::is_same_v<E, ev::StateReceived>) {
          DeliverState(e);
        }
      },
      event);
}

}  // namespace net
