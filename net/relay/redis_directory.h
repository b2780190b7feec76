#pragma once
// The room directory of several relay processes, kept in a Redis server. Each relay says it is
// alive with a key that expires unless renewed, so the rooms and connections of a relay that
// dies leave every lobby within the expiry.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "net/relay/room_directory.h"

struct redisContext;

namespace net {

struct RedisDirectoryOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 6379;
  std::string relayId;  // this relay: holders "relayId/worker" are its own
  double heartbeat = 1.0;  // seconds between renewals of the alive key
  double expiry = 3.0;  // seconds the key lives without a renewal
  double listCache = 0.2;  // a listing is read again after this long
};

class RedisRoomDirectory final : public RoomDirectory {
 public:
  // Connects and says this relay is alive; throws std::runtime_error when Redis cannot be reached.
  explicit RedisRoomDirectory(RedisDirectoryOptions options);
  // Gives up this relay's rooms and its alive key.
  ~RedisRoomDirectory() override;
  RedisRoomDirectory(const RedisRoomDirectory&) = delete;
  RedisRoomDirectory& operator=(const RedisRoomDirectory&) = delete;

  std::string Claim(std::string_view version, std::string_view name, std::string_view holder) override;
  void Update(std::string_view version, const DirectoryRoom& room) override;
  void Remove(std::string_view version, std::string_view name, std::string_view holder) override;
  void SetConnections(std::string_view version, std::string_view holder, std::int64_t count) override;
  DirectoryListing List(std::string_view version) override;
  std::uint64_t Changes(std::string_view version) override;

 private:
  struct Cached {
    std::chrono::steady_clock::time_point at;
    DirectoryListing listing;
    std::uint64_t hash = 0;
  };
  struct ContextFree {
    void operator()(redisContext* c) const;
  };
  using Context = std::unique_ptr<redisContext, ContextFree>;
  Context Open() const;
  bool Alive(std::string_view holder);
  Cached& Fetch(std::string_view version);
  void Beat();

  RedisDirectoryOptions options_;
  std::mutex mutex_;  // of `redis_` and the caches
  Context redis_;
  std::map<std::string, Cached, std::less<>> cache_;
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>
      published_;  // by version, room: record
  std::mutex beatMutex_;
  std::condition_variable beatWake_;
  bool stopping_ = false;
  std::thread beat_;
};

}  // namespace net
