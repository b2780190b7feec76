#pragma once
// The directory of rooms that several relays (or a relay's workers) share: who holds each room,
// and what the lobby lists of it. A relay without a directory lists only its own rooms.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol/value.h"

namespace net {

struct DirectoryRoom {
  std::string name;
  std::string holder;  // the relay (or worker) that holds the room
  std::int32_t players = 0;
  std::int32_t maxPlayers = 0;
  bool listed = true;  // open and visible: shown in the lobby
  Table properties;  // the lobby-listed ones only
  bool operator==(const DirectoryRoom&) const = default;
};

struct DirectoryListing {
  std::vector<DirectoryRoom> rooms;  // in name order
  std::int64_t connections = 0;  // of the game version, over every holder
};

// Every call may come from any thread.
class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;
  // Takes room `name` of `version` for `holder` unless another holds it; the holder afterwards.
  virtual std::string Claim(std::string_view version, std::string_view name, std::string_view holder) = 0;
  // What the lobby shows of a room its holder holds (ignored from anyone else).
  virtual void Update(std::string_view version, const DirectoryRoom& room) = 0;
  // The holder gives the room up.
  virtual void Remove(std::string_view version, std::string_view name, std::string_view holder) = 0;
  // How many connections of `version` a holder has.
  virtual void SetConnections(std::string_view version, std::string_view holder, std::int64_t count) = 0;
  virtual DirectoryListing List(std::string_view version) = 0;
  // Grows whenever what List gives for `version` changed.
  virtual std::uint64_t Changes(std::string_view version) = 0;
};

// The directory of one process, shared by its workers.
class LocalRoomDirectory final : public RoomDirectory {
 public:
  std::string Claim(std::string_view version, std::string_view name, std::string_view holder) override;
  void Update(std::string_view version, const DirectoryRoom& room) override;
  void Remove(std::string_view version, std::string_view name, std::string_view holder) override;
  void SetConnections(std::string_view version, std::string_view holder, std::int64_t count) override;
  DirectoryListing List(std::string_view version) override;
  std::uint64_t Changes(std::string_view version) override;

 private:
  struct Version {
    std::map<std::string, DirectoryRoom, std::less<>> rooms;
    std::map<std::string, std::int64_t, std::less<>> connections;
    std::uint64_t changes = 0;
  };
  Version& Of(std::string_view version);
  std::mutex mutex_;
  std::map<std::string, Version, std::less<>> versions_;
};

}  // namespace net
