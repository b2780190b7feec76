// What a welcomed client asks of the relay: rooms, properties, objects, calls and samples.
#include <algorithm>

#include "net/protocol/codec.h"
#include "net/protocol/limits.h"
#include "net/relay/relay_impl.h"
#include "net/relay/room_directory.h"

namespace net {

namespace {
// Merges into `out` and leaves `table` as it was, so a caller can refuse the write with nothing to
// undo. A size of 0 counts as a failure, not as a small table.
bool Overlay(const Table& table, const Table& delta, std::size_t maxBytes, Table& out) {
  out = table;
  out.Merge(delta);
  const std::size_t size = EncodedSize(out);
  return size != 0 && size <= maxBytes;
}

// The part of a room's properties it lists in the lobby.
Table Listed(const Table& properties, const std::vector<std::string>& keys) {
  // A key the room has not set is skipped, so the result can be empty even when lobby keys were
  // given.
  Table listed;
  for (const std::string& key : keys)
    if (const Value* v = properties.Find(key)) listed.Set(key, *v);
  return listed;
}

// Whether the lobby-listed part of `properties` is within its bound.
bool ListedFits(const Table& properties, const std::vector<std::string>& keys) {
  const Table listed = Listed(properties, keys);
  return listed.Empty() || EncodedSize(listed) <= limits::kMaxLobbyPropertyBytes;
}

// Compares names without regard to ASCII case: "Bob" and "bOB" are the same. Bytes outside A to Z
// must match exactly, so accented letters are not folded. Names of different lengths never match.
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// The relay's state of the keys a refused write touched: their values, and the ones missing.
void CurrentOf(const Table& table, const Table& delta, Table& current, std::vector<std::string>& missing) {
  // The values come from the relay's table, not from the refused write, so the writer can put its
  // own copy back. A key the relay lacks has no value to send and is named in `missing` instead.
  for (const TableEntry& e : delta.Entries()) {
    if (const Value* v = table.Find(e.key)) {
      current.Set(e.key, *v);
    } else {
      missing.push_back(e.key);
    }
  }
}

// Why a player's write of its own table breaks the room's rule; empty when it keeps it.
std::string OwnWriteRefusal(const Room& room, const Table& changes) {
  // A key absent from ownWriteValues may be written freely; a key present there accepts only the
  // value given. If the room allows "ready" = false, a player may set it to false, but a write of
  // true is refused and takes the write's other keys down with it.
  for (const TableEntry& e : changes.Entries()) {
    const Value* allowed = room.ownWriteValues.Find(e.key);
    if (allowed != nullptr && !(e.value == *allowed))
      return "a player writes \"" + e.key + "\" in its own table only as the room allows";
  }
  return {};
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
        } else if constexpr (std::is_same_v<M, msg::RpcTo>) {
          OnRpcTo(c, x);
        } else if constexpr (std::is_same_v<M, msg::State>) {
          // Samples are relayed before decoding (RelayState); none reaches here.
        } else if constexpr (std::is_same_v<M, msg::Background>) {
          c.background = x.background;
        }
      },
      m);
}

// Needs options.directory to be set, as it is not checked here. Closed or hidden rooms are
// published too, with `listed` false: their names stay held and they still count in the lobby's
// total.
void Relay::Impl::Publish(Population& p) {
  for (const auto& [name, room] : p.rooms)
    options.directory->Update(p.gameVersion, DirectoryRoom{.name = name,
                                                           .holder = options.holder,
                                                           .players = static_cast<std::int32_t>(room->members.size()),
                                                           .maxPlayers = room->maxPlayers,
                                                           .listed = room->open && room->visible,
                                                           .properties = Listed(room->properties, room->lobbyKeys)});
  options.directory->SetConnections(p.gameVersion, options.holder, static_cast<std::int64_t>(p.connections));
}

// Gives the encoded messages of one lobby, ready to send to any number of clients speaking the
// same protocol. The result is empty when encoding fails; callers never get part of a set.
std::vector<std::vector<std::uint8_t>> Relay::Impl::EncodeLobby(const Population& p, std::uint16_t protocol) {
  // The rooms listed: this relay's own, or every holder's from the shared directory.
  std::vector<RoomInfo> listed;
  // These totals cover this relay alone and stand when there is no directory.
  std::int64_t players = static_cast<std::int64_t>(p.connections);
  std::size_t rooms = p.rooms.size();
  if (options.directory != nullptr) {
    DirectoryListing all = options.directory->List(p.gameVersion);
    // The directory's sum holds what was last published and can trail this relay's own count, so
    // the larger of the two is shown.
    players = std::max(players, all.connections);
    // Counts unlisted rooms as well, so the total can exceed the number of rooms a client sees.
    rooms = all.rooms.size();
    for (DirectoryRoom& room : all.rooms)
      if (room.listed)
        listed.push_back(RoomInfo{.name = std::move(room.name),
                                  .players = room.players,
                                  .maxPlayers = room.maxPlayers,
                                  .properties = std::move(room.properties)});
  } else {
    for (const auto& [name, room] : p.rooms)
      if (room->open && room->visible)
        listed.push_back(RoomInfo{.name = name,
                                  .players = static_cast<std::int32_t>(room->members.size()),
                                  .maxPlayers = room->maxPlayers,
                                  .properties = Listed(room->properties, room->lobbyKeys)});
  }
  // Rooms go into parts by their encoded size; a room's listed properties are bounded, so every
  // room fits a part and no room can push the others out.
  std::vector<std::vector<RoomInfo>> parts(1);
  std::size_t partBytes = 0;
  for (RoomInfo& info : listed) {
    // Rooms from a shared directory did not pass this relay's own checks, so the bound is applied
    // again. A room over it loses its properties but is still listed by name.
    if (!info.properties.Empty() && EncodedSize(info.properties) > limits::kMaxLobbyPropertyBytes) info.properties = {};
    // An estimate for filling parts, not the exact encoded size: a 10-byte name without properties
    // counts as 10 + 16 + 1 = 27 bytes.
    const std::size_t bytes = info.name.size() + 16 + (info.properties.Empty() ? 1 : EncodedSize(info.properties));
    // A part is closed only once it has a room in it, so even a room larger than the bound gets a
    // place and no empty part is left behind.
    if (!parts.back().empty() &&
        (partBytes + bytes > limits::kLobbyPartBytes || parts.back().size() >= limits::kMaxListedRooms)) {
      // At the cap on parts the remaining rooms are dropped from the list, while the totals still
      // count them.
      if (parts.size() >= limits::kMaxLobbyParts) break;
      parts.emplace_back();
      partBytes = 0;
    }
    parts.back().push_back(std::move(info));
    partBytes += bytes;
  }
  const auto totalPlayers = static_cast<std::int32_t>(players);
  const auto totalRooms = static_cast<std::int32_t>(rooms);
  std::vector<std::vector<std::uint8_t>> out;
  std::string error;
  // The rooms are moved out of `parts` in either branch, so `parts` is good for its size only
  // afterwards.
  if (protocol < 2) {
    // An older client knows one plain list: it gets the first part.
    const RelayMessage lobby =
        msg::Lobby{.totalPlayers = totalPlayers, .totalRooms = totalRooms, .rooms = std::move(parts.front())};
    if (Encode(lobby, scratch, &error)) out.push_back(scratch);
  } else {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const RelayMessage part = msg::LobbyPart{.totalPlayers = totalPlayers,
                                               .totalRooms = totalRooms,
                                               .part = static_cast<std::uint16_t>(i),
                                               .parts = static_cast<std::uint16_t>(parts.size()),
                                               .rooms = std::move(parts[i])};
      // Each Encode overwrites the shared `scratch`, so its bytes are copied into `out` before the
      // next part.
      if (!Encode(part, scratch, &error)) break;
      out.push_back(scratch);
    }
    // Each part states how many there are, so a set with one missing could never be completed by
    // the client; none is sent instead.
    if (out.size() != parts.size()) out.clear();
  }
  if (out.empty()) Log("lobby of \"" + p.gameVersion + "\" not sent: " + error);
  return out;
}

// Skips the member numbered `self`, so a player can keep its name or change only its case without
// getting a suffix. A joiner is not a member yet and passes 0.
std::string Relay::Impl::UniqueName(const Room& room, const std::string& wanted, std::int32_t self) const {
  auto taken = [&](std::string_view name) {
    return std::any_of(room.members.begin(), room.members.end(),
                       [&](const Member& m) { return m.actor != self && SameName(m.name, name); });
  };
  if (!taken(wanted)) return wanted;
  // Ends because every number gives a different name and the room has finitely many members. With
  // "bob" present, "Bob" becomes "Bob (2)", and "Bob (3)" when that is taken too.
  for (std::size_t n = 2;; ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    // The suffix takes its room from the end of the name, keeping the whole within kMaxNameBytes:
    // for " (2)" the base keeps at most kMaxNameBytes - 4 bytes.
    std::string base = wanted.substr(0, limits::kMaxNameBytes - suffix.size());
    // Never cut a character of several bytes in two.
    if (base.size() < wanted.size())
      while (!base.empty() && (static_cast<unsigned char>(wanted[base.size()]) & 0xC0) == 0x80) base.pop_back();
    if (!taken(base + suffix)) return base + suffix;
  }
}

void Relay::Impl::OnSetName(Connection& c, msg::SetName& m) {
  // The connection keeps the name as asked for, and only the member entry gets a suffix. The next
  // room it joins therefore starts again from the plain name.
  c.name = m.name;
  if (c.room == nullptr) return;
  Member* me = c.room->Find(c.actor);
  if (me == nullptr) return;
  me->name = UniqueName(*c.room, m.name, c.actor);
  // The writer learns the name too: it may carry a suffix.
  Broadcast(*c.room, msg::PlayerRenamed{.actor = c.actor, .name = me->name}, nullptr);
}

// Finds or creates the room, adds the member, then sends the joiner the room's state before
// telling the others. A refusal through `fail` answers the client and leaves its connection open.
void Relay::Impl::OnJoin(Connection& c, msg::JoinOrCreate& m) {
  auto fail = [&](JoinError code, std::string reason) {
    LogRefusal(c, "join of \"" + m.roomName + "\" by connection " + std::to_string(c.serial) + " refused: " + reason);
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
    // Whatever can refuse the new room's tables is checked before Claim. A refusal after it would
    // leave the name held in the directory with no room behind it.
    if (!ListedFits(initial, m.options.lobbyKeys))
      return fail(JoinError::BadRequest, "lobby-listed room properties too large");
    if (options.directory != nullptr) {
      // Another relay or worker may hold the room: the client is served there from now on.
      std::string holder = options.directory->Claim(p.gameVersion, m.roomName, options.holder);
      // `c` may no longer exist once HandOver returns, so nothing may follow this call.
      if (holder != options.holder) return HandOver(c, std::move(holder), m.roomName, fail);
    }
    auto room = std::make_unique<Room>();
    room->name = m.roomName;
    room->population = &p;
    const auto bound = static_cast<std::int32_t>(limits::kMaxPlayersPerRoom);
    // Zero or a negative number asks for as many players as the relay permits; a larger request is
    // cut to that bound. The result is thus at least 1 as long as the bound is, and a creator
    // always finds a place.
    room->maxPlayers = m.options.maxPlayers <= 0 ? bound : std::min(m.options.maxPlayers, bound);
    room->open = m.options.open;
    room->visible = m.options.visible;
    room->cleanupOnLeave = m.options.cleanupOnLeave;
    room->properties = std::move(initial);
    room->lobbyKeys = m.options.lobbyKeys;
    room->ownWriteValues = m.options.ownWriteValues;
    // Rooms are held by pointer, so the address kept in Connection::room survives later insertions
    // and is valid until CloseRoom erases the room.
    it = p.rooms.emplace(m.roomName, std::move(room)).first;
    created = true;
    Log("room \"" + m.roomName + "\" created (version \"" + p.gameVersion + "\", up to " +
        std::to_string(it->second->maxPlayers) + " players)");
  }
  Room& room = *it->second;
  // The creator may enter a room it made closed; later arrivals may not.
  if (!room.open && !created) return fail(JoinError::Closed, "room is closed");
  // The creator is exempt from the rule for own writes, which it has only just set; everyone
  // joining afterwards is held to it.
  if (!created)
    if (std::string why = OwnWriteRefusal(room, m.playerProperties); !why.empty())
      return fail(JoinError::BadRequest, why);
  if (static_cast<std::int32_t>(room.members.size()) >= room.maxPlayers) return fail(JoinError::Full, "room is full");
  // Numbers go up with each join and are not handed out again after a leave, because network
  // identities are built from them. A long-lived room can therefore run out while nearly empty.
  if (room.nextActor > limits::kMaxActor) return fail(JoinError::Exhausted, "room has run out of actor numbers");

  // The unique name is worked out before the member is added, so it is compared with the others
  // only.
  Member member{.actor = room.nextActor++, .connection = &c, .name = UniqueName(room, c.name, 0), .properties = {}};
  member.properties.Merge(m.playerProperties);
  room.members.push_back(member);
  c.room = &room;
  c.actor = member.actor;
  c.watchingLobby = false;
  p.lobbyDirty = true;

  // Built after the member is added, so the player list includes the joiner, and the master is
  // already right when it is the first one in.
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
    // Without this message the client would not know the room or its own actor number, so it
    // cannot stay connected as a member.
    Close(c, CloseReason::RoomTooLarge, "room state does not fit one message", false);
    return;
  }
  // A late joiner receives the room's creations and buffered calls in the order they happened,
  // as fast as it takes them; what the room sends it meanwhile follows them.
  if (c.catchingUp) {
    // Still catching up with what came before: this room's buffer waits behind it.
    for (const BufferedEvent& e : room.buffer) SendBytes(c, e.bytes, Channel::Reliable);
  } else if (!room.buffer.empty()) {
    // The range to send is fixed now, from the first buffered serial up to but not including the
    // next one to be given. With serials 5 to 8 in the buffer it runs from 5 to 9, and an event
    // buffered later, as 9 or above, lies outside it.
    c.catchingUp = true;
    c.catchUpNext = room.buffer.front().serial;
    c.catchUpEnd = room.nextBufferSerial;
    ++catchingUp;
  }
  // The joiner is left out because Joined already listed it.
  Broadcast(room,
            msg::PlayerJoined{
                .player = PlayerInfo{.actor = member.actor, .name = member.name, .properties = member.properties}},
            &c);
}

// Tries three ways in turn: handing the connection over directly, sending the client to the
// holder's address, and refusing the join. It is a template because `fail` is the lambda of
// OnJoin, whose type has no name.
template <class Fail>
void Relay::Impl::HandOver(Connection& c, std::string holder, const std::string& roomName, Fail& fail) {
  HandOff handOff{.peer = c.peer,
                  .holder = std::move(holder),
                  .connection = HandedOver{.source = c.source,
                                           .gameVersion = c.gameVersion,
                                           .region = c.region,
                                           .name = c.name,
                                           .protocol = c.protocol,
                                           .backgroundTimeout = c.backgroundTimeout,
                                           .background = c.background,
                                           .request = std::vector<std::uint8_t>(request.begin(), request.end())}};
  if (options.handOff && options.handOff(handOff)) {
    // Logged before Forget, while `c` can still be read. Forget drops the connection here without
    // a goodbye to the client, which is now the holder's to serve.
    Log("connection " + std::to_string(c.serial) + " handed to " + handOff.holder);
    Forget(c);
    return;
  }
  std::string host;
  std::uint16_t port = 0;
  // A client below this protocol version is not sent a redirect. It gets an ordinary join failure,
  // as does one whose holder has no address that can be found.
  if (c.protocol < limits::kStateBatchProtocolVersion || !options.locate || !options.locate(handOff.holder, host, port))
    return fail(JoinError::BadRequest, "the room is held by a relay that cannot be reached");
  Log("connection " + std::to_string(c.serial) + " sent to " + host + ":" + std::to_string(port) + " for room \"" +
      roomName + "\"");
  // Goes out before the close, since it carries the address and the room to ask for there.
  SendTo(c, msg::Redirect{.host = host, .port = port, .roomName = roomName});
  Close(c, CloseReason::Redirected, "the room is on another relay", false);
}

void Relay::Impl::OnLeave(Connection& c) {
  if (c.room == nullptr) return;
  // The leaver is out of the member list before anything is sent, so it gets Left and then a
  // lobby, but not the PlayerLeft meant for the others.
  RemoveFromRoom(c);
  SendTo(c, msg::Left{});
  c.watchingLobby = true;
  SendLobby(c);
}

void Relay::Impl::RemoveFromRoom(Connection& c) {
  Room* room = c.room;
  if (room == nullptr) return;
  // Cleared first, so a second call for the same connection returns at once.
  c.room = nullptr;
  c.catchUpNext = c.catchUpEnd;  // the rest of the room's buffer is no longer this one's
  const std::int32_t actor = c.actor;
  c.actor = 0;
  // Read while the leaver is still a member; afterwards there would be nothing to compare the new
  // master with.
  const std::int32_t oldMaster = room->Master();
  room->members.erase(
      std::remove_if(room->members.begin(), room->members.end(), [&](const Member& m) { return m.actor == actor; }),
      room->members.end());
  room->population->lobbyDirty = true;
  // CloseRoom destroys the room, so `room` must not be touched after it.
  if (room->members.empty()) {
    CloseRoom(*room);
    return;
  }
  // Without cleanup the objects stay under an owner who is gone. OnDestroy then lets only the
  // master client remove them.
  if (room->cleanupOnLeave) {
    std::vector<std::int32_t> owned;
    for (const auto& [view, object] : room->objects)
      if (object.owner == actor) owned.push_back(view);
    for (std::int32_t view : owned) room->objects.erase(view);
    // Drops what the leaver sent and also what others sent about its objects. If actor 3 leaves,
    // actor 5's buffered call on one of actor 3's objects goes too, as a late joiner would have no
    // object to run it on.
    room->Unbuffer([&](const BufferedEvent& e) {
      return e.sender == actor || std::find(owned.begin(), owned.end(), e.viewId) != owned.end();
    });
  }
  // Sent after the relay's own tables are settled; the flag tells clients whether the leaver's
  // objects went with it.
  Broadcast(*room, msg::PlayerLeft{.actor = actor, .cleanup = room->cleanupOnLeave}, nullptr);
  if (room->Master() != oldMaster) {
    // If the old master had reached sample 9000 and the new one began at 1, the difference of
    // -8999 would make AcceptSample drop its samples until it caught up.
    room->sceneSequence.clear();  // the new master's stream of scene objects starts afresh
    Log("room \"" + room->name + "\": master client is now actor " + std::to_string(room->Master()));
    Broadcast(*room, msg::MasterChanged{.actor = room->Master()}, nullptr);
  }
}

void Relay::Impl::CloseRoom(Room& room) {
  Log("room \"" + room.name + "\" closed");
  // Fetched before the erase, because the population is reached through the room and is still
  // needed once the room is gone.
  Population& p = *room.population;
  if (options.directory != nullptr) options.directory->Remove(p.gameVersion, room.name, options.holder);
  p.rooms.erase(room.name);  // `room` is gone after this
  p.lobbyDirty = true;
}

// The change is tried out on a merged copy, and the room's table is replaced only when every check
// passes. One bad key refuses the whole write.
void Relay::Impl::OnRoomProps(Connection& c, msg::SetRoomProps& m) {
  if (c.room == nullptr) return Refuse(c, "room properties written outside a room");
  Room& room = *c.room;
  std::string why;
  Table merged;
  if (room.Master() != c.actor) {
    why = "only the master client writes room properties";
  } else if (!Overlay(room.properties, m.properties, limits::kMaxRoomTableBytes, merged)) {
    why = "room properties would grow too large";
  } else if (!ListedFits(merged, room.lobbyKeys)) {
    why = "lobby-listed room properties would grow too large";
  }
  if (!why.empty()) {
    LogRefusal(c, "room \"" + room.name + "\": write by actor " + std::to_string(c.actor) + " refused: " + why);
    // Target 0 stands for the room's own table; OnPlayerProps puts the player's actor number here.
    msg::WriteRefused refused{.requestId = m.requestId, .target = 0, .reason = why, .current = {}, .missing = {}};
    CurrentOf(room.properties, m.properties, refused.current, refused.missing);
    SendTo(c, refused);
    return;
  }
  room.properties = std::move(merged);
  // Only keys the lobby shows make the lobby stale, which spares resending it on every write. This
  // loop must come before the broadcast, which moves the properties out of the message.
  for (const TableEntry& e : m.properties.Entries())
    if (std::find(room.lobbyKeys.begin(), room.lobbyKeys.end(), e.key) != room.lobbyKeys.end())
      room.population->lobbyDirty = true;
  // Everyone receives the change, the writer too: its copy then ends on the relay's order.
  Broadcast(room, msg::RoomPropsChanged{.sender = c.actor, .properties = std::move(m.properties)}, nullptr);
}

// A player writes its own table within the room's rule, and the master client writes anyone's. The
// master is not held to that rule, even for its own table.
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
  } else if (m.actor == c.actor && room.Master() != c.actor) {
    why = OwnWriteRefusal(room, m.properties);
  }
  if (why.empty() && target != nullptr &&
      !Overlay(target->properties, m.properties, limits::kMaxPlayerTableBytes, merged))
    why = "player properties would grow too large";
  if (!why.empty()) {
    LogRefusal(c, "room \"" + room.name + "\": write by actor " + std::to_string(c.actor) + " to player " +
                      std::to_string(m.actor) + " refused: " + why);
    msg::WriteRefused refused{.requestId = m.requestId, .target = m.actor, .reason = why, .current = {}, .missing = {}};
    // With no such player there are no values to return, so every key written is reported as
    // missing.
    if (target != nullptr) {
      CurrentOf(target->properties, m.properties, refused.current, refused.missing);
    } else {
      for (const TableEntry& e : m.properties.Entries()) refused.missing.push_back(e.key);
    }
    SendTo(c, refused);
    return;
  }
  // `target` cannot be null here: a missing player set a reason above and returned.
  target->properties = std::move(merged);
  Broadcast(room, msg::PlayerPropsChanged{.sender = c.actor, .target = m.actor, .properties = std::move(m.properties)},
            nullptr);
}

void Relay::Impl::OnInstantiate(Connection& c, msg::Instantiate& m) {
  if (c.room == nullptr) return Refuse(c, "creation outside a room");
  Room& room = *c.room;
  // Each actor has its own block of identities, so clients can number objects without asking the
  // relay. If kIdsPerActor were 1000, actor 3 could use 3001 to 3999; 3000 is refused for its zero
  // remainder, and 1 to 999 belong to scene objects.
  if (m.viewId / limits::kIdsPerActor != c.actor || m.viewId % limits::kIdsPerActor == 0 || m.viewId <= 0)
    return Refuse(
        c, "network identity " + std::to_string(m.viewId) + " does not belong to actor " + std::to_string(c.actor));
  if (room.objects.count(m.viewId)) return Refuse(c, "network identity " + std::to_string(m.viewId) + " is in use");
  if (m.templateName.empty()) return Refuse(c, "creation without a template name");
  // Encoded once, and the same bytes serve those present and those who join later. A late joiner
  // therefore sees the time of the creation, not of its own arrival.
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
  // Buffered before the object is recorded or sent. When the buffer is full nobody sees the
  // creation, so there is no object that late joiners would never hear of.
  if (!room.Buffer(BufferedEvent::Kind::Creation, m.viewId, c.actor, scratch))
    return Refuse(c, "the room's buffer is full");
  room.objects[m.viewId] = RoomObject{.owner = c.actor};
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
  // Removes the creation together with every buffered call on the object, whoever sent it, so a
  // late joiner is not given an object that is already gone.
  room.Unbuffer([&](const BufferedEvent& e) { return e.viewId == m.viewId; });
  Broadcast(room, msg::Destroyed{.viewId = m.viewId}, &c);
}

// The relayed call into `scratch`, or false after refusing it. The sender is the connection's
// own actor: a client cannot speak for another.
bool Relay::Impl::EncodeCall(Connection& c, std::int32_t viewId, std::string& method, ValueList& args) {
  // Refuse returns nothing, so this wrapper supplies the false that lets a check refuse and return
  // in one statement.
  auto refuse = [&](std::string_view why) {
    Refuse(c, why);
    return false;
  };
  if (c.room == nullptr) return refuse("remote call outside a room");
  // Scene objects are not looked up in the room's table; an identity from 1 to kIdsPerActor - 1 is
  // accepted by its range alone. Zero and negative numbers fall through to the lookup.
  const bool sceneObject = viewId > 0 && viewId < limits::kIdsPerActor;
  if (!sceneObject && !c.room->objects.count(viewId))
    return refuse("remote call \"" + method + "\" on unknown object " + std::to_string(viewId));
  if (method.empty()) return refuse("remote call without a method name");
  // Moves the method and arguments out of the caller's message, so a refusal that quotes the
  // method has to come earlier.
  const RelayMessage call = msg::RpcCall{
      .sender = c.actor, .viewId = viewId, .method = std::move(method), .args = std::move(args), .serverTime = now};
  std::string error;
  // On success the bytes stay in `scratch` only until the next Encode, so callers use them before
  // encoding anything else.
  return Encode(call, scratch, &error) || refuse(error);
}

void Relay::Impl::OnRpc(Connection& c, msg::Rpc& m) {
  if (!EncodeCall(c, m.viewId, m.method, m.args)) return;
  Room& room = *c.room;
  // A buffered call that does not fit is not delivered to those present either; otherwise late
  // joiners would miss something the others had run.
  if (m.buffered && !room.Buffer(BufferedEvent::Kind::Call, m.viewId, c.actor, scratch))
    return Refuse(c, "the room's buffer is full");
  // The sender runs its own copy of a call to all at once, locally; the relay serves the others.
  for (Member& member : room.members)
    if (member.connection != &c) SendBytes(*member.connection, scratch, Channel::Reliable);
}

void Relay::Impl::OnRpcTo(Connection& c, msg::RpcTo& m) {
  if (!EncodeCall(c, m.viewId, m.method, m.args)) return;
  Room& room = *c.room;
  // Only the listed players receive it, each once; the sender ran its own copy if it listed
  // itself, and an actor that has left is passed over.
  std::sort(m.targets.begin(), m.targets.end());
  // Both this and the binary search below depend on the sort: targets 4, 2, 4 become 2, 4.
  m.targets.erase(std::unique(m.targets.begin(), m.targets.end()), m.targets.end());
  for (Member& member : room.members)
    if (member.connection != &c && std::binary_search(m.targets.begin(), m.targets.end(), member.actor))
      SendBytes(*member.connection, scratch, Channel::Reliable);
}

// Adds the event whole or not at all. The limits are on the number of events, on the room's bytes
// and on the sender's bytes, so one player cannot use up a room's share beyond its own. A total
// exactly at a byte limit still fits.
bool Room::Buffer(BufferedEvent::Kind kind, std::int32_t viewId, std::int32_t sender,
                  std::span<const std::uint8_t> bytes) {
  std::size_t& mine = bufferBytesBySender[sender];
  if (buffer.size() >= limits::kMaxBufferedEvents || bufferBytes + bytes.size() > limits::kMaxBufferedBytesPerRoom ||
      mine + bytes.size() > limits::kMaxBufferedBytesPerSender) {
    // Looking up the sender's total above creates an entry at 0 if it had none; a refusal takes
    // that away again. `mine` refers to the erased entry and is not used after this.
    if (mine == 0) bufferBytesBySender.erase(sender);
    return false;
  }
  // Both totals must come down by the same amount when an event leaves the buffer, or the room
  // would go on refusing events it has space for.
  mine += bytes.size();
  bufferBytes += bytes.size();
  buffer.push_back(BufferedEvent{.kind = kind,
                                 .viewId = viewId,
                                 .sender = sender,
                                 .serial = nextBufferSerial++,
                                 .bytes = std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
  return true;
}

// Whether a sample of `viewId` from `c` is relayed: only the owner streams an object (the master
// client a scene object), and the stream is sequenced: a sample that arrives after a newer one
// of the same object is dropped, so the relay's stamps of one object never run backwards.
bool Relay::Impl::AcceptSample(Connection& c, std::int32_t viewId, std::uint32_t sequence) {
  Room& room = *c.room;
  // The signed difference keeps the order right when the 32-bit number wraps: after 4294967295,
  // sample 1 gives 2 and is accepted. After 10, a repeated 10 gives 0 and a late 8 gives -2, and
  // both are dropped. The first sample of a stream is taken whatever its number.
  auto newer = [&](bool& sequenced, std::uint32_t& last) {
    if (sequenced && static_cast<std::int32_t>(sequence - last) <= 0) return false;
    sequenced = true;
    last = sequence;
    return true;
  };
  // The owner is checked before the sequence, so a sample from anyone else cannot advance the
  // owner's stream.
  if (auto it = room.objects.find(viewId); it != room.objects.end())
    return it->second.owner == c.actor && newer(it->second.sequenced, it->second.lastSequence);
  const bool sceneObject = viewId > 0 && viewId < limits::kIdsPerActor;
  if (!sceneObject || room.Master() != c.actor) return false;  // gone, or not the sender's
  // For scene objects, having an entry in the map takes the place of the `sequenced` flag. A new
  // entry already holds this very number, so `first` is turned into "not sequenced yet" to keep
  // the sample from being dropped as its own duplicate.
  auto [last, first] = room.sceneSequence.try_emplace(viewId, sequence);
  bool sequenced = !first;
  return newer(sequenced, last->second);
}

}  // namespace net
