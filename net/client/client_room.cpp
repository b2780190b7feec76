// The room side of the client core: joining, players, properties, objects, calls and samples.
#include <algorithm>

#include "net/client/client_core.h"
#include "net/protocol/codec.h"
#include "net/protocol/limits.h"

namespace net {

// The name is kept in the settings even while offline. In a room the local player's own entry
// changes at once, without waiting for a PlayerRenamed message.
void ClientCore::SetPlayerName(std::string name) {
  settings_.playerName = std::move(name);
  if (room_)
    if (Player* me = FindPlayerMutable(actor_)) me->name = settings_.playerName;
  if (IsConnected()) SendMessage(msg::SetName{.name = settings_.playerName});
}

// True means only that the request went out. The room exists once Apply handles Joined, and until
// that or JoinFailed arrives joining_ blocks a second request.
bool ClientCore::JoinOrCreate(const std::string& roomName, const RoomOptions& options, const Table& playerProperties) {
  lastError_.clear();
  if (!IsConnected()) return Fail("not connected");
  if (room_ || joining_) return Fail("already in a room");
  if (roomName.empty()) return Fail("empty room name");
  msg::JoinOrCreate join{.roomName = roomName, .options = options, .playerProperties = playerProperties};
  // State changes only after a successful send, so a failed one leaves the client free to try
  // again. The request is moved into lastJoin_ last, because the send still needs its contents.
  if (!SendMessage(join)) return false;
  joining_ = true;
  lastJoin_ = std::move(join);
  redirects_ = 0;
  return true;
}

// Asks the relay and keeps the room until Left comes back. Calling again while waiting succeeds
// without sending a second request; ResetRoom clears the flag.
bool ClientCore::Leave() {
  if (!room_) return Fail("not in a room");
  if (leaving_) return true;
  leaving_ = SendMessage(msg::Leave{});
  return leaving_;
}

// The pointer leads into the room's player vector, so it must not be kept across joins, departures
// or a room change. Null outside a room or for an unknown actor.
const Player* ClientCore::FindPlayer(std::int32_t actor) const {
  if (!room_) return nullptr;
  for (const Player& p : room_->players)
    if (p.actor == actor) return &p;
  return nullptr;
}

Player* ClientCore::FindPlayerMutable(std::int32_t actor) { return const_cast<Player*>(FindPlayer(actor)); }

// Drops everything tied to one room, both on leaving and before a new one is filled in. Read
// sequences must go too: marks left from an earlier room would make lower-numbered samples in the
// next one look stale.
void ClientCore::ResetRoom() {
  room_.reset();
  actor_ = 0;
  leaving_ = false;
  pendingRoom_.clear();
  pendingPlayer_.clear();
  objects_.clear();
  sendSequence_.clear();
  readSequence_.clear();
  nextObject_ = 1;
}

// ------------------------------------------------------------------ properties

bool ClientCore::SetRoomProperties(const Table& changes) {
  lastError_.clear();
  if (!room_) return Fail("not in a room");
  if (changes.Empty()) return true;
  // Sending comes first, so a failed send leaves the local table and the pending counts untouched.
  if (!SendMessage(msg::SetRoomProps{.requestId = nextRequest_++, .properties = changes})) return false;
  // Counts own writes still on their way, per key. ApplyProps takes one off for each echo or
  // refusal.
  for (const TableEntry& e : changes.Entries()) ++pendingRoom_[e.key];
  room_->properties.Merge(changes);
  // Raised now, after the merge, because an echo carrying the same value changes nothing in
  // ApplyProps and so raises no event of its own.
  Emit(ev::RoomPropertiesChanged{.sender = actor_, .changed = changes});
  return true;
}

bool ClientCore::SetPlayerProperties(std::int32_t actor, const Table& changes) {
  lastError_.clear();
  if (!room_) return Fail("not in a room");
  Player* target = FindPlayerMutable(actor);
  if (target == nullptr) return Fail("no player " + std::to_string(actor) + " in the room");
  if (changes.Empty()) return true;
  if (!SendMessage(msg::SetPlayerProps{.requestId = nextRequest_++, .actor = actor, .properties = changes}))
    return false;
  // Counts are kept per target actor, since the target may be a player other than the local one.
  // They are dropped when that player leaves.
  auto& pending = pendingPlayer_[actor];
  for (const TableEntry& e : changes.Entries()) ++pending[e.key];
  target->properties.Merge(changes);
  Emit(ev::PlayerPropertiesChanged{.sender = actor_, .actor = actor, .changed = changes});
  return true;
}

// Applies a change the relay sent. Own writes come back in the relay's order; while a later
// own write of a key is still on its way, that key keeps the local value, which will win.
void ClientCore::ApplyProps(Table& local, std::map<std::string, int, std::less<>>& pending, const Table& delta,
                            bool own, Table& applied) {
  for (const TableEntry& e : delta.Entries()) {
    auto it = pending.find(e.key);
    // Own writes of 1 and then 2 to a key leave a count of 2. The echo of 1 lowers it to 1 and is
    // skipped, so the local 2 stays; the echo of 2 lowers it to 0, removes the entry and is
    // compared as usual. Changes by others do not touch the count.
    if (own && it != pending.end() && --it->second <= 0) {
      pending.erase(it);
      it = pending.end();
    }
    if (it != pending.end()) continue;
    const Value* old = local.Find(e.key);
    // A null value means removal, which is a change only if the key exists. Other values count
    // when the key is absent or holds something different.
    const bool changed = e.value.IsNull() ? old != nullptr : (old == nullptr || !(*old == e.value));
    if (!changed) continue;
    if (e.value.IsNull()) {
      local.Erase(e.key);
    } else {
      local.Set(e.key, e.value);
    }
    // Collects just the entries that altered the local table, so callers can stay silent when it
    // ends up empty.
    applied.Set(e.key, e.value);
  }
}

// ------------------------------------------------------------------ objects, calls, state

std::int32_t ClientCore::OwnerOfId(std::int32_t viewId) { return viewId / limits::kIdsPerActor; }

const NetworkObjectInfo* ClientCore::FindObject(std::int32_t viewId) const {
  auto it = objects_.find(viewId);
  return it == objects_.end() ? nullptr : &it->second;
}

// Returns the new identity, or 0 on failure. No ObjectCreated event is raised for the local
// client, so the caller has to build the object itself.
std::int32_t ClientCore::Instantiate(const std::string& templateName, Vec3 position, Quat rotation, std::uint8_t group,
                                     const ValueList& data) {
  lastError_.clear();
  if (!room_) return Fail("not in a room"), 0;
  std::int32_t viewId = 0;
  for (std::size_t tries = 0; tries < limits::kMaxObjectsPerPlayer && viewId == 0; ++tries) {
    // Each actor has its own block of ids. If kIdsPerActor were 1000, actor 3 with nextObject_ 5
    // would get 3005, and OwnerOfId would divide that back to 3. This needs kMaxObjectsPerPlayer
    // to stay below kIdsPerActor, or ids would run into the next actor's block.
    const std::int32_t candidate = actor_ * limits::kIdsPerActor + nextObject_;
    // Cycles through 1 to the maximum: with a maximum of 4 it runs 1, 2, 3, 4, 1. The loop
    // therefore tries each slot once, and a freed id is not reused until the counter comes round.
    nextObject_ = nextObject_ % static_cast<std::int32_t>(limits::kMaxObjectsPerPlayer) + 1;
    if (!objects_.count(candidate)) viewId = candidate;
  }
  if (viewId == 0) return Fail("no free network identity"), 0;
  if (!SendMessage(msg::Instantiate{.viewId = viewId,
                                    .templateName = templateName,
                                    .position = position,
                                    .rotation = rotation,
                                    .group = group,
                                    .data = data}))
    return 0;
  // Recorded only after the send, so a failure leaves no entry behind, though the counter has
  // moved on.
  objects_[viewId] = NetworkObjectInfo{.owner = actor_, .templateName = templateName};
  return viewId;
}

bool ClientCore::Destroy(std::int32_t viewId) {
  lastError_.clear();
  if (!room_) return Fail("not in a room");
  auto it = objects_.find(viewId);
  if (it == objects_.end()) return Fail("no networked object " + std::to_string(viewId));
  // The master client may also destroy objects that belong to others.
  if (it->second.owner != actor_ && !IsMaster()) return Fail("only the owner or the master client destroys an object");
  if (!SendMessage(msg::Destroy{.viewId = viewId})) return false;
  // Removed at once, without an event. If the relay later announces the same destruction, Apply
  // finds nothing to erase and ignores it.
  objects_.erase(it);
  // The id can be used again, and its next object must start with fresh numbering instead of being
  // measured against the old one.
  sendSequence_.erase(viewId);
  readSequence_.erase(viewId);
  return true;
}

bool ClientCore::Rpc(std::int32_t viewId, const std::string& method, RpcTarget target, const ValueList& args,
                     bool buffered) {
  lastError_.clear();
  if (!room_) return Fail("not in a room");
  // Ids from 1 to kIdsPerActor - 1 divide to owner 0, which marks scene objects. They may be
  // called without an entry in objects_.
  const bool sceneObject = viewId > 0 && viewId < limits::kIdsPerActor;
  if (!sceneObject && !objects_.count(viewId)) return Fail("remote call on unknown object " + std::to_string(viewId));
  if (!SendMessage(msg::Rpc{.viewId = viewId, .method = method, .target = target, .buffered = buffered, .args = args}))
    return false;
  // For All, the local call is raised here instead of through a message from the relay. The other
  // targets cause no local call at this point.
  if (target == RpcTarget::All)
    Emit(ev::RpcReceived{
        .sender = actor_, .viewId = viewId, .method = method, .args = args, .serverTime = ServerTime()});
  return true;
}

bool ClientCore::RpcTo(std::int32_t viewId, const std::string& method, const std::vector<std::int32_t>& actors,
                       const ValueList& args) {
  lastError_.clear();
  if (!room_) return Fail("not in a room");
  const bool sceneObject = viewId > 0 && viewId < limits::kIdsPerActor;
  if (!sceneObject && !objects_.count(viewId)) return Fail("remote call on unknown object " + std::to_string(viewId));
  if (!SendMessage(msg::RpcTo{.viewId = viewId, .method = method, .targets = actors, .args = args})) return false;
  // If the caller names itself among the targets, its own call is delivered locally, as in Rpc.
  if (std::find(actors.begin(), actors.end(), actor_) != actors.end())
    Emit(ev::RpcReceived{
        .sender = actor_, .viewId = viewId, .method = method, .args = args, .serverTime = ServerTime()});
  return true;
}

bool ClientCore::SendState(std::int32_t viewId, const ValueList& values) {
  lastError_.clear();
  if (!room_) return Fail("not in a room");
  auto it = objects_.find(viewId);
  const bool sceneObject = viewId > 0 && viewId < limits::kIdsPerActor;
  // A recorded object is streamed by its owner. A scene object without a record is streamed by
  // whichever client is master.
  const bool mine = it != objects_.end() ? it->second.owner == actor_ : sceneObject && IsMaster();
  if (!mine) return Fail("state of an object this client does not own");
  // The first sample carries 1. A number is used up even when the send fails, which does no harm:
  // readers only require a later number, not the next one.
  const std::uint32_t sequence = ++sendSequence_[viewId];
  return SendMessage(msg::State{.viewId = viewId, .sequence = sequence, .values = values}, Channel::Unreliable);
}

// ------------------------------------------------------------------ the relay's room messages

void ClientCore::Apply(RelayMessage& message) {
  // The first chain handles messages that need no room, the second those that do. The message is
  // visited as mutable so that cases can move its contents out.
  std::visit(
      [&](auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, msg::Joined>) {
          joining_ = false;
          // Must come before actor_ is set below, because it zeroes it.
          ResetRoom();
          RoomState room;
          room.name = m.roomName;
          room.maxPlayers = m.maxPlayers;
          room.open = m.open;
          room.visible = m.visible;
          room.cleanupOnLeave = m.cleanupOnLeave;
          room.properties = std::move(m.roomProperties);
          room.master = m.master;
          for (PlayerInfo& p : m.players)
            room.players.push_back(
                Player{.actor = p.actor, .name = std::move(p.name), .properties = std::move(p.properties)});
          room_ = std::move(room);
          actor_ = m.actor;
          // Emitted last, so handlers already find the full room and the local actor number.
          Emit(ev::JoinedRoom{.created = m.created});
        } else if constexpr (std::is_same_v<M, msg::JoinFailed>) {
          joining_ = false;
          // BadRequest is reported as a failed creation, every other code as a failed join.
          if (m.code == JoinError::BadRequest) {
            Emit(ev::CreateFailed{.reason = m.reason});
          } else {
            Emit(ev::JoinFailed{.code = m.code, .reason = m.reason});
          }
        } else if constexpr (std::is_same_v<M, msg::Left>) {
          if (!room_) return;
          // The objects are forgotten here without an ObjectDestroyed for each; LeftRoom stands
          // for all of them.
          ResetRoom();
          Emit(ev::LeftRoom{});
        } else if constexpr (std::is_same_v<M, msg::Notice>) {
          Emit(ev::Notice{.text = m.text});
        }
        if (!room_) return;  // everything below belongs to a room
        if constexpr (std::is_same_v<M, msg::PlayerJoined>) {
          // A player already in the list is not added or announced twice.
          if (FindPlayer(m.player.actor)) return;
          room_->players.push_back(
              Player{.actor = m.player.actor, .name = m.player.name, .properties = m.player.properties});
          Emit(ev::PlayerJoined{.actor = m.player.actor});
        } else if constexpr (std::is_same_v<M, msg::PlayerLeft>) {
          auto it = std::find_if(room_->players.begin(), room_->players.end(),
                                 [&](const Player& p) { return p.actor == m.actor; });
          if (it == room_->players.end()) return;
          if (m.cleanup) {
            // Ids are collected before anything is erased, since erasing and the handlers run by
            // Emit would disturb a walk over objects_. Sorting gives the events a fixed order.
            std::vector<std::int32_t> owned;
            for (const auto& [view, info] : objects_)
              if (info.owner == m.actor) owned.push_back(view);
            std::sort(owned.begin(), owned.end());
            for (std::int32_t view : owned) {
              objects_.erase(view);
              readSequence_.erase(view);
              Emit(ev::ObjectDestroyed{.viewId = view});
              // A handler may have ended the room, so it is checked after each event.
              if (!room_) return;
            }
            // Searched again because handlers may have changed the player list, leaving the
            // earlier iterator invalid.
            it = std::find_if(room_->players.begin(), room_->players.end(),
                              [&](const Player& p) { return p.actor == m.actor; });
            if (it == room_->players.end()) return;
          }
          ev::PlayerLeft left{.actor = it->actor, .name = it->name, .properties = it->properties};
          room_->players.erase(it);
          pendingPlayer_.erase(m.actor);
          Emit(std::move(left));
        } else if constexpr (std::is_same_v<M, msg::MasterChanged>) {
          room_->master = m.actor;
          // The new master streams the scene objects with its own sequence.
          std::erase_if(readSequence_,
                        [](const auto& entry) { return entry.first > 0 && entry.first < limits::kIdsPerActor; });
          Emit(ev::MasterSwitched{.actor = m.actor});
        } else if constexpr (std::is_same_v<M, msg::PlayerRenamed>) {
          if (Player* p = FindPlayerMutable(m.actor)) p->name = m.name;
        } else if constexpr (std::is_same_v<M, msg::RoomPropsChanged>) {
          Table applied;
          // A change whose sender is the local actor is the echo of an own write and settles one
          // pending count.
          ApplyProps(room_->properties, pendingRoom_, m.properties, m.sender == actor_, applied);
          if (!applied.Empty()) Emit(ev::RoomPropertiesChanged{.sender = m.sender, .changed = std::move(applied)});
        } else if constexpr (std::is_same_v<M, msg::PlayerPropsChanged>) {
          Player* target = FindPlayerMutable(m.target);
          if (target == nullptr) return;
          Table applied;
          ApplyProps(target->properties, pendingPlayer_[m.target], m.properties, m.sender == actor_, applied);
          if (!applied.Empty())
            Emit(ev::PlayerPropertiesChanged{.sender = m.sender, .actor = m.target, .changed = std::move(applied)});
        } else if constexpr (std::is_same_v<M, msg::WriteRefused>) {
          // Put the relay's values back: the refusal stands in for the echo of the write.
          Table relayState = m.current;
          // Keys the relay does not hold become null entries, which ApplyProps turns into
          // removals.
          for (const std::string& key : m.missing) relayState.Set(key, Value());
          Table applied;
          // Target 0 stands for the room itself, any other number for a player.
          if (m.target == 0) {
            // Passing true settles one pending count per key, as an echo would. A key with a newer
            // write under way keeps its local value.
            ApplyProps(room_->properties, pendingRoom_, relayState, true, applied);
            if (!applied.Empty()) Emit(ev::RoomPropertiesChanged{.sender = 0, .changed = applied});
          } else if (Player* target = FindPlayerMutable(m.target)) {
            ApplyProps(target->properties, pendingPlayer_[m.target], relayState, true, applied);
            if (!applied.Empty()) Emit(ev::PlayerPropertiesChanged{.sender = 0, .actor = m.target, .changed = applied});
          }
          if (room_) Emit(ev::WriteRefused{.target = m.target, .reason = m.reason});
        } else if constexpr (std::is_same_v<M, msg::Instantiated>) {
          // The id must lie in the owner's own block, so an object of actor 2 with an id from
          // actor 3's block is ignored. So is an id already known.
          if (m.owner != OwnerOfId(m.viewId) || objects_.count(m.viewId)) return;
          // The record is made before the event, which moves the message away.
          objects_[m.viewId] = NetworkObjectInfo{.owner = m.owner, .templateName = m.templateName};
          Emit(ev::ObjectCreated{std::move(m)});
        } else if constexpr (std::is_same_v<M, msg::Destroyed>) {
          if (objects_.erase(m.viewId) == 0) return;
          readSequence_.erase(m.viewId);
          Emit(ev::ObjectDestroyed{.viewId = m.viewId});
        } else if constexpr (std::is_same_v<M, msg::RpcCall>) {
          Emit(ev::RpcReceived{.sender = m.sender,
                               .viewId = m.viewId,
                               .method = std::move(m.method),
                               .args = std::move(m.args),
                               .serverTime = m.serverTime});
        } else if constexpr (std::is_same_v<M, msg::StateSample>) {
          ApplySample(m);
        }
      },
      message);
}

void ClientCore::ApplySample(msg::StateSample& m) {
  // Sequenced: a sample older than the last one read is dropped.
  auto [it, first] = readSequence_.try_emplace(m.viewId, m.sequence);
  if (!first) {
    // The signed difference keeps the order right when the counter wraps: after 4294967295, sample
    // 1 gives 2 and is taken. After 10, sample 9 gives -1 and is dropped, as is a repeat of 10.
    if (static_cast<std::int32_t>(m.sequence - it->second) <= 0) return;
    it->second = m.sequence;
  }
  Emit(ev::StateReceived{
      .sender = m.sender, .viewId = m.viewId, .serverTime = m.serverTime, .values = std::move(m.values)});
}

}  // namespace net
