/*
 * Keeps one table per game version under a single mutex: which holder has each room name, and how
 * many connections each holder reports. Claim enters a room for the first holder to ask, and
 * Update and Remove act only when the caller names that same holder. Writes that alter an entry
 * raise the version's change count, so a caller can compare counts before asking for a List.
 * Reading a version nobody has written to does not create it.
 */
#include "net/relay/room_directory.h"

namespace net {

// Takes no lock itself: its callers already hold mutex_, which cannot be locked twice by one
// thread. The reference stays valid as versions are added, since map nodes do not move.
LocalRoomDirectory::Version& LocalRoomDirectory::Of(std::string_view version) {
  auto it = versions_.find(version);
  if (it == versions_.end()) it = versions_.emplace(std::string(version), Version{}).first;
  return it->second;
}

std::string LocalRoomDirectory::Claim(std::string_view version, std::string_view name, std::string_view holder) {
  std::lock_guard lock(mutex_);
  Version& v = Of(version);
  auto it = v.rooms.find(name);
  if (it != v.rooms.end()) return it->second.holder;
  DirectoryRoom room;
  room.name = std::string(name);
  room.holder = std::string(holder);
  room.listed = false;  // until its holder says what to list
  v.rooms.emplace(room.name, room);
  ++v.changes;
  return room.holder;
}

void LocalRoomDirectory::Update(std::string_view version, const DirectoryRoom& room) {
  std::lock_guard lock(mutex_);
  Version& v = Of(version);
  auto it = v.rooms.find(room.name);
  // Writing an equal entry returns before the count, so republishing unchanged rooms does not look
  // like a change.
  if (it == v.rooms.end() || it->second.holder != room.holder || it->second == room) return;
  it->second = room;
  ++v.changes;
}

void LocalRoomDirectory::Remove(std::string_view version, std::string_view name, std::string_view holder) {
  std::lock_guard lock(mutex_);
  Version& v = Of(version);
  auto it = v.rooms.find(name);
  if (it == v.rooms.end() || it->second.holder != holder) return;
  v.rooms.erase(it);
  ++v.changes;
}

void LocalRoomDirectory::SetConnections(std::string_view version, std::string_view holder, std::int64_t count) {
  std::lock_guard lock(mutex_);
  Version& v = Of(version);
  auto it = v.connections.find(holder);
  if (it != v.connections.end() && it->second == count) return;
  if (count == 0) {
    if (it != v.connections.end()) v.connections.erase(it);
  } else {
    v.connections[std::string(holder)] = count;
  }
  ++v.changes;
}

DirectoryListing LocalRoomDirectory::List(std::string_view version) {
  std::lock_guard lock(mutex_);
  DirectoryListing out;
  auto it = versions_.find(version);
  if (it == versions_.end()) return out;
  out.rooms.reserve(it->second.rooms.size());
  for (const auto& [name, room] : it->second.rooms) out.rooms.push_back(room);
  for (const auto& [holder, count] : it->second.connections) out.connections += count;
  return out;
}

std::uint64_t LocalRoomDirectory::Changes(std::string_view version) {
  std::lock_guard lock(mutex_);
  auto it = versions_.find(version);
  return it == versions_.end() ? 0 : it->second.changes;
}

}  // namespace net
