#pragma once
// The room directory of several relay processes, kept in a Redis server. Each relay says it is
// alive with a key that expires unless renewed, so the rooms and connections of a relay that
// dies leave every lobby within the expiry.
//
// The workers never wait for Redis on their way through a step: what they write goes to the
// directory's own thread, in order, and shows in this relay's listings at once; listings are
// read from a copy that thread refreshes. Only a claim (the answer a join waits for) and the
// first listing of a game version wait for the server.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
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
  // Sends what is still queued, then gives up this relay's rooms and its alive key.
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
  struct ContextFree {
    void operator()(redisContext* c) const;
  };
  using Context = std::unique_ptr<redisContext, ContextFree>;
  using Job = std::function<void(redisContext*)>;
  // A game version's listing as last read, with this relay's own writes since laid over it.
  struct Cached {
    std::chrono::steady_clock::time_point at;  // read from the server
    std::map<std::string, DirectoryRoom, std::less<>> rooms;
    std::map<std::string, std::int64_t, std::less<>> connections;  // by holder
    std::uint64_t hash = 0;  // of what the server held, moved on by each own write
    std::uint64_t writes = 0;  // own writes queued so far
  };

  Context Open() const;
  void Run();
  // On the directory thread: a listing as the server holds it now.
  Cached Read(redisContext* redis, std::string_view version);
  bool Alive(redisContext* redis, std::string_view holder);
  void Beat();
  // Queues `job` (under `mutex_`) and wakes the thread.
  void Queue(Job job);
  // Runs `job` on the directory thread after everything queued before it, and waits.
  void RunAndWait(Job job);
  // The cached listing of `version`, read first if there is none (`lock` holds `mutex_`).
  Cached& Ensure(std::unique_lock<std::mutex>& lock, std::string_view version);
  // An own write to `version`'s listing: laid over the copy and counted.
  static void Wrote(Cached& c, std::string_view what);

  RedisDirectoryOptions options_;
  Context redis_;  // the directory thread's (and the constructor's and destructor's)
  std::mutex mutex_;  // of everything below
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::map<std::string, Cached, std::less<>> cache_;
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>
      published_;  // by version, room: record
  std::thread thread_;
};

}  // namespace net
