// What a welcomed client asks of the relay: rooms, properties, objects, calls and samples.
#include <algorithm>

#include "net/protocol/codec.h"
#include "net/protocol/limits.h"
#include "net/relay/relay_impl.h"

namespace net {

namespace {
bool Overlay(const Table& table, const Table& delta, std::size_t maxBytes, Table& out) {
  out = table;
  out.Merge(delta);
  const std::size_t size = EncodedSize(out);
  return size != 0 && size <= maxBytes;
}

// The relay's state of the keys a refused write touched: their values, and the ones missing.
void CurrentOf(const Table& table, const Table& delta, Table& current, std::vector<std::string>& missing) {
  for (const TableEntry& e : delta.Entries()) {
    if (const Value* v = table.Find(e.key)) {
      current.Set(e.key, *v);
    } else {
      missing.push_back(e.key);
    }
  }
}
}  // namespace

void Relay::Impl::Dispatch(Connection& c, ClientMessage& m) {
  std::visit(
      [&](auto& x) {
        using M = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<M, msg::Hello>) {
          Close(c, CloseReason::UnexpectedMessage, "second hello", true);
        } else if constexpr (std::is_same_v<M, msg::Ping>) {
          SendTo(c, msg::Pong{.clientTime = x.clientTime, .serverTime = now});
        } else if constexpr (std::is_same_v<M, msg::SetName>) {
          OnSetName(c, x);
        } else if constexpr (std::is_same_v<M, msg::JoinOrCreate>) {
          OnJoin(c, x);
        } else if constexpr (std::is_same_v<M, msg::Leave>) {
          OnLeave(c);
        } else if constexpr (std::is_same_v<M, msg::SetRoomProps>) {
          OnRoomProps(c, x);
        } else if constexpr (std::is_same_v<M, msg::SetPlayerProps>) {
          OnPlayerProps(c, x);
        } else if constexpr (std::is_same_v<M, msg::Instantiate>) {
          OnInstantiate(c, x);
        } else if constexpr (std::is_same_v<M, msg::Destroy>) {
          OnDestroy(c, x);
        } else if constexpr (std::is_same_v<M, msg::Rpc>) {
          OnRpc(c, x);
        } else if constexpr (std::is_same_v<M, msg::State>) {
          // Samples are relayed before decoding (RelayState); none reaches here.
        } else if constexpr (std::is_same_v<M, msg::Background>) {
          c.background = x.background;
        }
      },
      m);
}

msg::Lobby Relay::Impl::BuildLobby(const Population& p) const {
  msg::Lobby lobby;
  lobby.totalPlayers = static_cast<std::int32_t>(p.connections);
  lobby.totalRooms = static_cast<std::int32_t>(p.rooms.size());
  for (const auto& [name, room] : p.rooms) {
    if (!room->open || !room->visible) continue;
    if (lobby.rooms.size() >= limits::kMaxListedRooms) break;
    RoomInfo info;
    info.name = name;
    info.players = static_cast<std::int32_t>(room->members.size());
    info.maxPlayers = room->maxPlayers;
    for (const std::string& key : room->lobbyKeys)
      if (const Value* v = room->properties.Find(key)) info.properties.Set(key, *v);
    lobby.rooms.push_back(std::move(info));
  }
  return lobby;
}

void Relay::Impl::OnSetName(Connection& c, msg::SetName& m) {
  c.name = m.name;
  if (c.room == nullptr) return;
  if (Member* me = c.room->Find(c.actor)) me->name = m.name;
  Broadcast(*c.room, msg::PlayerRenamed{.actor = c.actor, .name = m.name}, &c);
}

void Relay::Impl::OnJoin(Connection& c, msg::JoinOrCreate& m) {
  auto fail = [&](JoinError code, std::string reason) {
    Log("join of \"" + m.roomName + "\" by connection " + std::to_string(c.serial) + " refused: " + reason);
    SendTo(c, msg::JoinFailed{.code = code, .reason = std::move(reason)});
  };
  if (c.room != nullptr) return fail(JoinError::AlreadyInRoom, "already in a room");
  if (m.roomName.empty()) return fail(JoinError::BadRequest, "empty room name");
  if (EncodedSize(m.playerProperties) > limits::kMaxPlayerTableBytes)
    return fail(JoinError::BadRequest, "player properties too large");
  Population& p = *c.population;
  auto it = p.rooms.find(m.roomName);
  bool created = false;
  if (it == p.rooms.end()) {
    Table initial;
    if (!Overlay({}, m.options.properties, limits::kMaxRoomTableBytes, initial))
      return fail(JoinError::BadRequest, "room properties too large");
    auto room = std::make_unique<Room>();
    room->name = m.roomName;
    room->population = &p;
    const auto bound = static_cast<std::int32_t>(limits::kMaxPlayersPerRoom);
    room->maxPlayers = m.options.maxPlayers <= 0 ? bound : std::min(m.options.maxPlayers, bound);
    room->open = m.options.open;
    room->visible = m.options.visible;
    room->cleanupOnLeave = m.options.cleanupOnLeave;
    room->properties = std::move(initial);
    room->lobbyKeys = m.options.lobbyKeys;
    it = p.rooms.emplace(m.roomName, std::move(room)).first;
    created = true;
    Log("room \"" + m.roomName + "\" created (version \"" + p.gameVersion + "\", up to " +
        std::to_string(it->second->maxPlayers) + " players)");
  }
  Room& room = *it->second;
  if (!room.open && !created) return fail(JoinError::Closed, "room is closed");
  if (static_cast<std::int32_t>(room.members.size()) >= room.maxPlayers) return fail(JoinError::Full, "room is full");
  if (room.nextActor > limits::kMaxActor) return fail(JoinError::Exhausted, "room has run out of actor numbers");

  Member member{.actor = room.nextActor++, .connection = &c, .name = c.name, .properties = {}};
  member.properties.Merge(m.playerProperties);
  room.members.push_back(member);
  c.room = &room;
  c.actor = member.actor;
  c.watchingLobby = false;
  p.lobbyDirty = true;

  msg::Joined joined{.roomName = room.name,
                     .actor = member.actor,
                     .master = room.Master(),
                     .maxPlayers = room.maxPlayers,
                     .open = room.open,
                     .visible = room.visible,
                     .cleanupOnLeave = room.cleanupOnLeave,
                     .created = created,
                     .roomProperties = room.properties,
                     .players = {}};
  for (const Member& other : room.members)
    joined.players.push_back(PlayerInfo{.actor = other.actor, .name = other.name, .properties = other.properties});
  if (!SendTo(c, joined)) {
    Close(c, CloseReason::RoomTooLarge, "room state does not fit one message", false);
    return;
  }
  // A late joiner receives the room's creations and buffered calls in the order they happened.
  for (const BufferedEvent& e : room.buffer) SendBytes(c, e.bytes, Channel::Reliable);
  Broadcast(room,
            msg::PlayerJoined{
                .player = PlayerInfo{.actor = member.actor, .name = member.name, .properties = member.properties}},
            &c);
}

void Relay::Impl::OnLeave(Connection& c) {
  if (c.room == nullptr) return;
  RemoveFromRoom(c);
  SendTo(c, msg::Left{});
  c.watchingLobby = true;
  if (c.population != nullptr) SendTo(c, BuildLobby(*c.population));
}

void Relay::Impl::RemoveFromRoom(Connection& c) {
  Room* room = c.room;
  if (room == nullptr) return;
  c.room = nullptr;
  const std::int32_t actor = c.actor;
  c.actor = 0;
  const std::int32_t oldMaster = room->Master();
  room->members.erase(
      std::remove_if(room->members.begin(), room->members.end(), [&](const Member& m) { return m.actor == actor; }),
      room->members.end());
  room->population->lobbyDirty = true;
  if (room->members.empty()) {
    CloseRoom(*room);
    return;
  }
  if (room->cleanupOnLeave) {
    std::vector<std::int32_t> owned;
    for (const auto& [view, object] : room->objects)
      if (object.owner == actor) owned.push_back(view);
    for (std::int32_t view : owned) room->objects.erase(view);
    auto gone = [&](const BufferedEvent& e) {
      return e.sender == actor || std::find(owned.begin(), owned.end(), e.viewId) != owned.end();
    };
    room->buffer.erase(std::remove_if(room->buffer.begin(), room->buffer.end(), gone), room->buffer.end());
  }
  Broadcast(*room, msg::PlayerLeft{.actor = actor, .cleanup = room->cleanupOnLeave}, nullptr);
  if (room->Master() != oldMaster) {
    room->sceneSequence.clear();  // the new master's stream of scene objects starts afresh
    Log("room \"" + room->name + "\": master client is now actor " + std::to_string(room->Master()));
    Broadcast(*room, msg::MasterChanged{.actor = room->Master()}, nullptr);
  }
}

void Relay::Impl::CloseRoom(Room& room) {
  Log("room \"" + room.name + "\" closed");
  Population& p = *room.population;
  p.rooms.erase(room.name);  // `room` is gone after this
  p.lobbyDirty = true;
}

void Relay::Impl::OnRoomProps(Connection& c, msg::SetRoomProps& m) {
  if (c.room == nullptr) return Refuse(c, "room properties written outside a room");
  Room& room = *c.room;
  std::string why;
  Table merged;
  if (room.Master() != c.actor) {
    why = "only the master client writes room properties";
  } else if (!Overlay(room.properties, m.properties, limits::kMaxRoomTableBytes, merged)) {
    why = "room properties would grow too large";
  }
  if (!why.empty()) {
    Log("room \"" + room.name + "\": write by actor " + std::to_string(c.actor) + " refused: " + why);
    msg::WriteRefused refused{.requestId = m.requestId, .target = 0, .reason = why, .current = {}, .missing = {}};
    CurrentOf(room.properties, m.properties, refused.current, refused.missing);
    SendTo(c, refused);
    return;
  }
  room.properties = std::move(merged);
  for (const TableEntry& e : m.properties.Entries())
    if (std::find(room.lobbyKeys.begin(), room.lobbyKeys.end(), e.key) != room.lobbyKeys.end())
      room.population->lobbyDirty = true;
  // Everyone receives the change, the writer too: its copy then ends on the relay's order.
  Broadcast(room, msg::RoomPropsChanged{.sender = c.actor, .properties = std::move(m.properties)}, nullptr);
}

void Relay::Impl::OnPlayerProps(Connection& c, msg::SetPlayerProps& m) {
  if (c.room == nullptr) return Refuse(c, "player properties written outside a room");
  Room& room = *c.room;
  Member* target = room.Find(m.actor);
  std::string why;
  Table merged;
  if (target == nullptr) {
    why = "no player " + std::to_string(m.actor) + " in the room";
  } else if (m.actor != c.actor && room.Master() != c.actor) {
    why = "a player's properties are written by that player or the master client";
  } else if (!Overlay(target->properties, m.properties, limits::kMaxPlayerTableBytes, merged)) {
    why = "player properties would grow too large";
  }
  if (!why.empty()) {
    Log("room \"" + room.name + "\": write by actor " + std::to_string(c.actor) + " to player " +
        std::to_string(m.actor) + " refused: " + why);
    msg::WriteRefused refused{.requestId = m.requestId, .target = m.actor, .reason = why, .current = {}, .missing = {}};
    if (target != nullptr) {
      CurrentOf(target->properties, m.properties, refused.current, refused.missing);
    } else {
      for (const TableEntry& e : m.properties.Entries()) refused.missing.push_back(e.key);
    }
    SendTo(c, refused);
    return;
  }
  target->properties = std::move(merged);
  Broadcast(room, msg::PlayerPropsChanged{.sender = c.actor, .target = m.actor, .properties = std::move(m.properties)},
            nullptr);
}

void Relay::Impl::OnInstantiate(Connection& c, msg::Instantiate& m) {
  if (c.room == nullptr) return Refuse(c, "creation outside a room");
  Room& room = *c.room;
  if (m.viewId / limits::kIdsPerActor != c.actor || m.viewId % limits::kIdsPerActor == 0 || m.viewId <= 0)
    return Refuse(
        c, "network identity " + std::to_string(m.viewId) + " does not belong to actor " + std::to_string(c.actor));
  if (room.objects.count(m.viewId)) return Refuse(c, "network identity " + std::to_string(m.viewId) + " is in use");
  if (m.templateName.empty()) return Refuse(c, "creation without a template name");
  if (room.buffer.size() >= limits::kMaxBufferedEvents) return Refuse(c, "the room's buffer is full");
  room.objects[m.viewId] = RoomObject{.owner = c.actor};
  const RelayMessage created = msg::Instantiated{.owner = c.actor,
                                                 .viewId = m.viewId,
                                                 .templateName = std::move(m.templateName),
                                                 .position = m.position,
                                                 .rotation = m.rotation,
                                                 .group = m.group,
                                                 .data = std::move(m.data),
                                                 .serverTime = now};
  std::string error;
  if (!Encode(created, scratch, &error)) return Refuse(c, error);
  room.buffer.push_back(
      BufferedEvent{.kind = BufferedEvent::Kind::Creation, .viewId = m.viewId, .sender = c.actor, .bytes = scratch});
  for (Member& member : room.members)
    if (member.connection != &c) SendBytes(*member.connection, room.buffer.back().bytes, Channel::Reliable);
}

void Relay::Impl::OnDestroy(Connection& c, const msg::Destroy& m) {
  if (c.room == nullptr) return Refuse(c, "destruction outside a room");
  Room& room = *c.room;
  auto it = room.objects.find(m.viewId);
  if (it == room.objects.end()) return Refuse(c, "no networked object " + std::to_string(m.viewId));
  if (it->second.owner != c.actor && room.Master() != c.actor)
    return Refuse(c, "object " + std::to_string(m.viewId) + " is destroyed by its owner or the master client");
  room.objects.erase(it);
  room.buffer.erase(std::remove_if(room.buffer.begin(), room.buffer.end(),
                                   [&](const BufferedEvent& e) { return e.viewId == m.viewId; }),
                    room.buffer.end());
  Broadcast(room, msg::Destroyed{.viewId = m.viewId}, &c);
}

void Relay::Impl::OnRpc(Connection& c, msg::Rpc& m) {
  if (c.room == nullptr) return Refuse(c, "remote call outside a room");
  Room& room = *c.room;
  const bool sceneObject = m.viewId > 0 && m.viewId < limits::kIdsPerActor;
  if (!sceneObject && !room.objects.count(m.viewId))
    return Refuse(c, "remote call \"" + m.method + "\" on unknown object " + std::to_string(m.viewId));
  if (m.method.empty()) return Refuse(c, "remote call without a method name");
  if (m.buffered && room.buffer.size() >= limits::kMaxBufferedEvents) return Refuse(c, "the room's buffer is full");
  // The sender is the connection's own actor: a client cannot speak for another.
  const RelayMessage call = msg::RpcCall{.sender = c.actor,
                                         .viewId = m.viewId,
                                         .method = std::move(m.method),
                                         .args = std::move(m.args),
                                         .serverTime = now};
  std::string error;
  if (!Encode(call, scratch, &error)) return Refuse(c, error);
  // The sender runs its own copy of a call to all at once, locally; the relay serves the others.
  for (Member& member : room.members)
    if (member.connection != &c) SendBytes(*member.connection, scratch, Channel::Reliable);
  if (m.buffered)
    room.buffer.push_back(
        BufferedEvent{.kind = BufferedEvent::Kind::Call, .viewId = m.viewId, .sender = c.actor, .bytes = scratch});
}

// Whether a sample of `viewId` from `c` is relayed: only the owner streams an object (the master
// client a scene object), and the stream is sequenced: a sample that arrives after a newer one
// of the same object is dropped, so the relay's stamps of one object never run backwards.
bool Relay::Impl::AcceptSample(Connection& c, std::int32_t viewId, std::uint32_t sequence) {
  Room& room = *c.room;
  auto newer = [&](bool& sequenced, std::uint32_t& last) {
    if (sequenced && static_cast<std::int32_t>(sequence - last) <= 0) return false;
    sequenced = true;
    last = sequence;
    return true;
  };
  if (auto it = room.objects.find(viewId); it != room.objects.end())
    return it->second.owner == c.actor && newer(it->second.sequenced, it->second.lastSequence);
  const bool sceneObject = viewId > 0 && viewId < limits::kIdsPerActor;
  if (!sceneObject || room.Master() != c.actor) return false;  // gone, or not the sender's
  auto [last, first] = room.sceneSequence.try_emplace(viewId, sequence);
  bool sequenced = !first;
  return newer(sequenced, last->second);
}

}  // namespace net
