/*
 * Shares rooms and connection counts between relays through Redis: for a game version, one hash
 * maps room names to encoded records and another maps holders to counts, while an expiring key per
 * relay tells whose entries still stand. Writers change `published_` and `cache_` under `mutex_`
 * and queue a job; the thread in Run takes the queue, runs the jobs unlocked on the one
 * connection, renews the key and rereads listings past their age. Claim and the first listing of a
 * version go through RunAndWait, so they take their turn behind earlier writes. `published_` holds
 * what this relay claimed and decides which updates and removals go out.
 */
#include "net/relay/redis_directory.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <stdexcept>

#include "net/protocol/codec.h"
#include "net/protocol/limits.h"

namespace net {

namespace {

constexpr const char* kPrefix = "skarnhold:";

// Version "1.2" gives the key "skarnhold:rooms:1.2".
std::string RoomsKey(std::string_view version) { return kPrefix + std::string("rooms:") + std::string(version); }
std::string ConnectionsKey(std::string_view version) {
  return kPrefix + std::string("connections:") + std::string(version);
}
std::string AliveKey(std::string_view relayId) { return kPrefix + std::string("relay:") + std::string(relayId); }

// Cuts at the last slash, so a relay id may hold slashes itself: "eu/1/3" belongs to relay "eu/1".
// A holder without a slash is taken whole.
std::string_view RelayOf(std::string_view holder) {
  const std::size_t slash = holder.rfind('/');
  return slash == std::string_view::npos ? holder : holder.substr(0, slash);
}

struct ReplyFree {
  void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyFree>;

// The arguments pass through C varargs unchecked, so their types must fit the format: %s takes a
// terminated char pointer, %b a pointer followed by a size_t, %lld a long long. The result is null
// without a connection or when hiredis fails, so test it before reading it.
template <class... Args>
Reply Command(redisContext* c, const char* format, Args... args) {
  if (c == nullptr) return nullptr;
  return Reply(static_cast<redisReply*>(redisCommand(c, format, args...)));
}

// The order of the fields is the stored format and must match Parse, in other running relays too.
// The name is left out because it is the field of the hash.
std::string Record(const DirectoryRoom& room) {
  std::vector<std::uint8_t> bytes;
  Writer w(bytes);
  w.Str(room.holder, limits::kMaxNameBytes * 2);
  w.I32(room.players);
  w.I32(room.maxPlayers);
  w.Bool(room.listed);
  w.Tab(room.properties);
  return std::string(bytes.begin(), bytes.end());
}

// True only when each field was read and no bytes remain; on false `out` may be partly filled and
// is not to be used.
bool Parse(std::string_view name, std::string_view record, DirectoryRoom& out) {
  const std::vector<std::uint8_t> bytes(record.begin(), record.end());
  Reader r(bytes);
  out.name = std::string(name);
  out.holder = r.Str(limits::kMaxNameBytes * 2);
  out.players = r.I32();
  out.maxPlayers = r.I32();
  out.listed = r.Bool();
  out.properties = r.Tab();
  return r.Ok() && r.AtEnd();
}

// The extra round with 0xFF marks the end of a text, so that "ab" then "c" feeds in a different
// sequence from "a" then "bc".
std::uint64_t Hash(std::uint64_t h, std::string_view text) {
  for (unsigned char ch : text) h = (h ^ ch) * 1099511628211ull;
  return (h ^ 0xFF) * 1099511628211ull;
}

}  // namespace

// Defined here because the header only declares redisContext and so needs no hiredis include.
void RedisRoomDirectory::ContextFree::operator()(redisContext* c) const { redisFree(c); }

RedisRoomDirectory::Context RedisRoomDirectory::Open() const {
  const timeval timeout{1, 0};
  Context c(redisConnectWithTimeout(options_.host.c_str(), options_.port, timeout));
  // hiredis reports a failed connect either as null or as a context with `err` set; the latter is
  // freed by `c` on return.
  if (!c || c->err != 0) return nullptr;
  // The connect timeout does not cover commands. Without this one a silent server would hold up
  // the directory thread, and with it whoever waits in RunAndWait.
  redisSetTimeout(c.get(), timeout);
  return c;
}

RedisRoomDirectory::RedisRoomDirectory(RedisDirectoryOptions options) : options_(std::move(options)) {
  redis_ = Open();
  if (!redis_)
    throw std::runtime_error("cannot reach the room directory at " + options_.host + ":" +
                             std::to_string(options_.port));
  // The alive key is set before a claim can be made, and before the thread starts, as `redis_` is
  // used by one thread at a time.
  Beat();
  thread_ = std::thread([this] { Run(); });
}

RedisRoomDirectory::~RedisRoomDirectory() {
  {
    // Set under the mutex, or Run could test its condition, miss the change and then sleep through
    // the notification.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();  // after it sent everything queued
  for (const auto& [version, rooms] : published_)
    for (const auto& [name, record] : rooms)
      Command(redis_.get(), "HDEL %s %b", RoomsKey(version).c_str(), name.data(), name.size());
  // The key goes last. Were it gone first, another relay could take these rooms for a dead
  // relay's, claim one, and lose its new record to the loop above.
  Command(redis_.get(), "DEL %s", AliveKey(options_.relayId).c_str());
}

void RedisRoomDirectory::Run() {
  using Clock = std::chrono::steady_clock;
  const auto heartbeat = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options_.heartbeat));
  const auto listCache = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options_.listCache));
  auto nextBeat = Clock::now() + heartbeat;
  std::unique_lock lock(mutex_);
  for (;;) {
    // Wakes after `listCache` even with nothing queued, since other relays' changes are only seen
    // by reading again.
    wake_.wait_until(lock, std::min(nextBeat, Clock::now() + listCache),
                     [this] { return stopping_ || !queue_.empty(); });
    // Taking the whole queue lets callers add jobs while these run unlocked; the order holds
    // because this thread alone runs them.
    std::deque<Job> jobs;
    jobs.swap(queue_);
    const bool stop = stopping_;
    lock.unlock();
    for (Job& job : jobs) job(redis_.get());
    if (stop) {
      // Jobs may have been queued while the last ones ran, so the thread ends only once it sees
      // the queue empty under the lock. Otherwise it goes round again with the lock held, as the
      // wait requires.
      lock.lock();
      if (queue_.empty()) return;
      continue;
    }
    const auto now = Clock::now();
    // A beat waits for the jobs before it, so `expiry` has to leave room beyond `heartbeat`; the
    // defaults renew a three second key about once a second.
    if (now >= nextBeat) {
      Beat();
      nextBeat = now + heartbeat;
    }
    // The listings due are read again; one that this relay wrote to meanwhile keeps its copy
    // (the write is still queued) and is read again after the write went.
    std::vector<std::pair<std::string, std::uint64_t>> due;
    lock.lock();
    for (const auto& [version, cached] : cache_)
      if (now - cached.at >= listCache) due.emplace_back(version, cached.writes);
    lock.unlock();
    // Reading happens without the lock, so List keeps answering from the old copy meanwhile.
    for (const auto& [version, writes] : due) {
      Cached fresh = Read(redis_.get(), version);
      std::lock_guard relock(mutex_);
      auto it = cache_.find(version);
      if (it == cache_.end() || it->second.writes != writes) continue;
      // Read leaves the count at zero; carrying it over keeps it rising instead of starting again.
      fresh.writes = writes;
      it->second = std::move(fresh);
    }
    lock.lock();
  }
}

void RedisRoomDirectory::Queue(Job job) {
  queue_.push_back(std::move(job));
  wake_.notify_one();
}

// Call it without `mutex_`, which it locks itself, and not from the directory thread, which would
// wait for its own next job.
void RedisRoomDirectory::RunAndWait(Job job) {
  // The job keeps the promise it keeps, so that the waiter may go as soon as it is kept.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  {
    std::lock_guard lock(mutex_);
    // `job` can be captured by reference because this frame lasts until the wait below ends, and
    // `job` is not touched after the promise is kept.
    Queue([&job, done](redisContext* redis) {
      job(redis);
      done->set_value();
    });
  }
  finished.wait();
}

// Mixing in the write count moves the hash even when the same text comes twice. The next Read
// computes it afresh from the server's data, so it may change once more though the listing did
// not.
void RedisRoomDirectory::Wrote(Cached& c, std::string_view what) { c.hash = Hash(c.hash ^ ++c.writes, what); }

void RedisRoomDirectory::Beat() {
  // A hiredis context that has failed cannot be used again. If opening fails too, `redis_` stays
  // null, Command does nothing, and the next beat tries again.
  if (!redis_ || redis_->err != 0) redis_ = Open();  // Redis came back
  const auto ms = static_cast<long long>(options_.expiry * 1000);
  Command(redis_.get(), "SET %s 1 PX %lld", AliveKey(options_.relayId).c_str(), ms);
}

bool RedisRoomDirectory::Alive(redisContext* redis, std::string_view holder) {
  const std::string_view relay = RelayOf(holder);
  // Its own id needs no question to the server, so a room held by another worker of this relay
  // counts as held.
  if (relay == options_.relayId) return true;
  const std::string key = AliveKey(relay);
  Reply r = Command(redis, "EXISTS %s", key.c_str());
  return r && r->type == REDIS_REPLY_INTEGER && r->integer == 1;
}

// Returns whoever holds the room afterwards. HSETNX writes only if the field is absent, so of two
// relays asking at once one gets 1 and the other reads the winner's record.
std::string RedisRoomDirectory::Claim(std::string_view version, std::string_view name, std::string_view holder) {
  std::string result(holder);
  RunAndWait([&](redisContext* redis) {
    const std::string key = RoomsKey(version);
    DirectoryRoom mine;
    mine.name = std::string(name);
    mine.holder = std::string(holder);
    mine.listed = false;  // until its holder says what to list
    const std::string record = Record(mine);
    // The second attempt is for a room just freed. If "a/0" holds it and a's key has expired, the
    // first pass gets 0, finds the holder dead and deletes the record; the second gets 1 and the
    // room is the caller's.
    for (int attempt = 0; attempt < 2; ++attempt) {
      Reply set =
          Command(redis, "HSETNX %s %b %b", key.c_str(), name.data(), name.size(), record.data(), record.size());
      if (!set) return;  // no directory: the room is this relay's
      if (set->type == REDIS_REPLY_INTEGER && set->integer == 1) {
        // Jobs run without the lock, so it is taken here for the shared maps.
        std::lock_guard lock(mutex_);
        // From here on Update and Remove accept the room, and the destructor gives it up.
        published_[std::string(version)][std::string(name)] = record;
        if (auto it = cache_.find(version); it != cache_.end()) {
          it->second.rooms.insert_or_assign(mine.name, mine);
          Wrote(it->second, record);
        }
        return;
      }
      Reply got = Command(redis, "HGET %s %b", key.c_str(), name.data(), name.size());
      DirectoryRoom held;
      if (!got || got->type != REDIS_REPLY_STRING || !Parse(name, std::string_view(got->str, got->len), held)) continue;
      if (Alive(redis, held.holder)) {
        result = held.holder;
        return;
      }
      // Its holder died: the room is free to take.
      Command(redis, "HDEL %s %b", key.c_str(), name.data(), name.size());
    }
  });
  return result;
}

void RedisRoomDirectory::Update(std::string_view version, const DirectoryRoom& room) {
  std::lock_guard lock(mutex_);
  auto& rooms = published_[std::string(version)];
  auto it = rooms.find(room.name);
  if (it == rooms.end()) return;  // not claimed here
  std::string record = Record(room);
  // An unchanged record neither moves the hash nor goes to the server, so repeated calls cause no
  // lobby traffic.
  if (record == it->second) return;
  it->second = record;
  if (auto c = cache_.find(version); c != cache_.end()) {
    c->second.rooms.insert_or_assign(room.name, room);
    Wrote(c->second, record);
  }
  // The job runs after the caller has returned, so it owns copies of its strings instead of views.
  Queue([key = RoomsKey(version), name = room.name, record = std::move(record)](redisContext* redis) {
    Command(redis, "HSET %s %b %b", key.c_str(), name.data(), name.size(), record.data(), record.size());
  });
}

// Ownership is judged by `published_`, so a room this relay did not claim is left alone and the
// holder is not looked at.
void RedisRoomDirectory::Remove(std::string_view version, std::string_view name, std::string_view /*holder*/) {
  std::lock_guard lock(mutex_);
  auto& rooms = published_[std::string(version)];
  auto it = rooms.find(name);
  if (it == rooms.end()) return;
  rooms.erase(it);
  if (auto c = cache_.find(version); c != cache_.end()) {
    if (auto r = c->second.rooms.find(name); r != c->second.rooms.end()) c->second.rooms.erase(r);
    Wrote(c->second, name);
  }
  Queue([key = RoomsKey(version), name = std::string(name)](redisContext* redis) {
    Command(redis, "HDEL %s %b", key.c_str(), name.data(), name.size());
  });
}

// `count` is the holder's new total, not a difference. Each holder has its own field, so workers
// do not overwrite one another.
void RedisRoomDirectory::SetConnections(std::string_view version, std::string_view holder, std::int64_t count) {
  std::lock_guard lock(mutex_);
  if (auto c = cache_.find(version); c != cache_.end()) {
    // A missing field adds nothing to the sum in List, so zero is stored as absence.
    if (count == 0) {
      if (auto h = c->second.connections.find(holder); h != c->second.connections.end()) c->second.connections.erase(h);
    } else {
      c->second.connections.insert_or_assign(std::string(holder), count);
    }
    Wrote(c->second, std::to_string(count));
  }
  Queue([key = ConnectionsKey(version), field = std::string(holder), count](redisContext* redis) {
    if (count == 0) {
      Command(redis, "HDEL %s %b", key.c_str(), field.data(), field.size());
    } else {
      Command(redis, "HSET %s %b %lld", key.c_str(), field.data(), field.size(), static_cast<long long>(count));
    }
  });
}

RedisRoomDirectory::Cached RedisRoomDirectory::Read(redisContext* redis, std::string_view version) {
  Cached fresh;
  fresh.at = std::chrono::steady_clock::now();
  fresh.hash = 14695981039346656037ull;
  // Remembers the answer for the length of one read: "a/0" and "a/1" cost a single EXISTS between
  // them, and both are judged alike.
  std::map<std::string, bool, std::less<>> alive;  // by relay
  auto isAlive = [&](std::string_view holder) {
    const std::string relay(RelayOf(holder));
    auto it = alive.find(relay);
    if (it == alive.end()) it = alive.emplace(relay, Alive(redis, holder)).first;
    return it->second;
  };
  const std::string roomsKey = RoomsKey(version);
  if (Reply all = Command(redis, "HGETALL %s", roomsKey.c_str()); all && all->type == REDIS_REPLY_ARRAY) {
    // HGETALL answers with fields and values in turn: two rooms give four elements, read at 0 and
    // 2.
    for (std::size_t i = 0; i + 1 < all->elements; i += 2) {
      const std::string_view name(all->element[i]->str, all->element[i]->len);
      const std::string_view record(all->element[i + 1]->str, all->element[i + 1]->len);
      DirectoryRoom room;
      // An unreadable record is left out of the listing but stays on the server.
      if (!Parse(name, record, room)) continue;
      if (!isAlive(room.holder)) {
        // A dead relay's room leaves the directory.
        Command(redis, "HDEL %s %b", roomsKey.c_str(), name.data(), name.size());
        continue;
      }
      fresh.hash = Hash(Hash(fresh.hash, name), record);
      fresh.rooms.insert_or_assign(room.name, std::move(room));
    }
  }
  const std::string connectionsKey = ConnectionsKey(version);
  if (Reply all = Command(redis, "HGETALL %s", connectionsKey.c_str()); all && all->type == REDIS_REPLY_ARRAY) {
    for (std::size_t i = 0; i + 1 < all->elements; i += 2) {
      const std::string_view holder(all->element[i]->str, all->element[i]->len);
      if (!isAlive(holder)) {
        Command(redis, "HDEL %s %b", connectionsKey.c_str(), holder.data(), holder.size());
        continue;
      }
      const std::string count(all->element[i + 1]->str, all->element[i + 1]->len);
      fresh.connections.insert_or_assign(std::string(holder), std::atoll(count.c_str()));
      fresh.hash = Hash(Hash(fresh.hash, holder), count);
    }
  }
  return fresh;
}

// Releases `lock` while it waits, so whatever the caller read under it before may be out of date.
// The reference returned is to be used only while the lock is held.
RedisRoomDirectory::Cached& RedisRoomDirectory::Ensure(std::unique_lock<std::mutex>& lock, std::string_view version) {
  if (auto it = cache_.find(version); it != cache_.end()) return it->second;
  // The first listing of a version waits for the server, behind what is queued.
  lock.unlock();
  Cached fresh;
  RunAndWait([&](redisContext* redis) { fresh = Read(redis, version); });
  lock.lock();
  // Another caller may have put the version in meanwhile; its entry is kept, along with writes
  // already laid over it.
  auto it = cache_.find(version);
  if (it == cache_.end()) it = cache_.emplace(std::string(version), std::move(fresh)).first;
  return it->second;
}

DirectoryListing RedisRoomDirectory::List(std::string_view version) {
  std::unique_lock lock(mutex_);
  const Cached& c = Ensure(lock, version);
  DirectoryListing listing;
  listing.rooms.reserve(c.rooms.size());
  for (const auto& [name, room] : c.rooms) listing.rooms.push_back(room);  // in name order
  // Counts of 3 for "a/0" and 4 for "b/1" make 7.
  for (const auto& [holder, count] : c.connections) listing.connections += count;
  return listing;
}

// Good only for comparing with an earlier value: a difference means the listing may have changed,
// and its size or direction means nothing.
std::uint64_t RedisRoomDirectory::Changes(std::string_view version) {
  std::unique_lock lock(mutex_);
  return Ensure(lock, version).hash;
}

}  // namespace net
