#include "net/relay/redis_directory.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "net/protocol/codec.h"
#include "net/protocol/limits.h"

namespace net {

namespace {

constexpr const char* kPrefix = "skarnhold:";

std::string RoomsKey(std::string_view version) { return kPrefix + std::string("rooms:") + std::string(version); }
std::string ConnectionsKey(std::string_view version) {
  return kPrefix + std::string("connections:") + std::string(version);
}
std::string AliveKey(std::string_view relayId) { return kPrefix + std::string("relay:") + std::string(relayId); }

std::string_view RelayOf(std::string_view holder) {
  const std::size_t slash = holder.rfind('/');
  return slash == std::string_view::npos ? holder : holder.substr(0, slash);
}

struct ReplyFree {
  void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyFree>;

template <class... Args>
Reply Command(redisContext* c, const char* format, Args... args) {
  if (c == nullptr) return nullptr;
  return Reply(static_cast<redisReply*>(redisCommand(c, format, args...)));
}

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

std::uint64_t Hash(std::uint64_t h, std::string_view text) {
  for (unsigned char ch : text) h = (h ^ ch) * 1099511628211ull;
  return (h ^ 0xFF) * 1099511628211ull;
}

}  // namespace

void RedisRoomDirectory::ContextFree::operator()(redisContext* c) const { redisFree(c); }

RedisRoomDirectory::Context RedisRoomDirectory::Open() const {
  const timeval timeout{1, 0};
  Context c(redisConnectWithTimeout(options_.host.c_str(), options_.port, timeout));
  if (!c || c->err != 0) return nullptr;
  redisSetTimeout(c.get(), timeout);
  return c;
}

RedisRoomDirectory::RedisRoomDirectory(RedisDirectoryOptions options) : options_(std::move(options)) {
  redis_ = Open();
  if (!redis_)
    throw std::runtime_error("cannot reach the room directory at " + options_.host + ":" +
                             std::to_string(options_.port));
  Beat();
  beat_ = std::thread([this] {
    std::unique_lock lock(beatMutex_);
    while (!beatWake_.wait_for(lock, std::chrono::duration<double>(options_.heartbeat), [this] { return stopping_; })) {
      lock.unlock();
      Beat();
      lock.lock();
    }
  });
}

RedisRoomDirectory::~RedisRoomDirectory() {
  {
    std::lock_guard lock(beatMutex_);
    stopping_ = true;
  }
  beatWake_.notify_all();
  beat_.join();
  std::lock_guard lock(mutex_);
  for (const auto& [version, rooms] : published_)
    for (const auto& [name, record] : rooms)
      Command(redis_.get(), "HDEL %s %b", RoomsKey(version).c_str(), name.data(), name.size());
  Command(redis_.get(), "DEL %s", AliveKey(options_.relayId).c_str());
}

void RedisRoomDirectory::Beat() {
  std::lock_guard lock(mutex_);
  if (!redis_ || redis_->err != 0) redis_ = Open();  // Redis came back
  const auto ms = static_cast<long long>(options_.expiry * 1000);
  Command(redis_.get(), "SET %s 1 PX %lld", AliveKey(options_.relayId).c_str(), ms);
}

bool RedisRoomDirectory::Alive(std::string_view holder) {
  const std::string_view relay = RelayOf(holder);
  if (relay == options_.relayId) return true;
  const std::string key = AliveKey(relay);
  Reply r = Command(redis_.get(), "EXISTS %s", key.c_str());
  return r && r->type == REDIS_REPLY_INTEGER && r->integer == 1;
}

std::string RedisRoomDirectory::Claim(std::string_view version, std::string_view name, std::string_view holder) {
  std::lock_guard lock(mutex_);
  const std::string key = RoomsKey(version);
  DirectoryRoom mine;
  mine.name = std::string(name);
  mine.holder = std::string(holder);
  mine.listed = false;  // until its holder says what to list
  const std::string record = Record(mine);
  for (int attempt = 0; attempt < 2; ++attempt) {
    Reply set =
        Command(redis_.get(), "HSETNX %s %b %b", key.c_str(), name.data(), name.size(), record.data(), record.size());
    if (!set) return std::string(holder);  // no directory: the room is this relay's
    if (set->type == REDIS_REPLY_INTEGER && set->integer == 1) {
      published_[std::string(version)][std::string(name)] = record;
      cache_.erase(std::string(version));
      return std::string(holder);
    }
    Reply got = Command(redis_.get(), "HGET %s %b", key.c_str(), name.data(), name.size());
    DirectoryRoom held;
    if (!got || got->type != REDIS_REPLY_STRING || !Parse(name, std::string_view(got->str, got->len), held)) continue;
    if (Alive(held.holder)) return held.holder;
    // Its holder died: the room is free to take.
    Command(redis_.get(), "HDEL %s %b", key.c_str(), name.data(), name.size());
  }
  return std::string(holder);
}

void RedisRoomDirectory::Update(std::string_view version, const DirectoryRoom& room) {
  std::lock_guard lock(mutex_);
  auto& rooms = published_[std::string(version)];
  auto it = rooms.find(room.name);
  if (it == rooms.end()) return;  // not claimed here
  std::string record = Record(room);
  if (record == it->second) return;
  Command(redis_.get(), "HSET %s %b %b", RoomsKey(version).c_str(), room.name.data(), room.name.size(), record.data(),
          record.size());
  it->second = std::move(record);
  cache_.erase(std::string(version));
}

void RedisRoomDirectory::Remove(std::string_view version, std::string_view name, std::string_view /*holder*/) {
  std::lock_guard lock(mutex_);
  auto& rooms = published_[std::string(version)];
  auto it = rooms.find(name);
  if (it == rooms.end()) return;
  rooms.erase(it);
  Command(redis_.get(), "HDEL %s %b", RoomsKey(version).c_str(), name.data(), name.size());
  cache_.erase(std::string(version));
}

void RedisRoomDirectory::SetConnections(std::string_view version, std::string_view holder, std::int64_t count) {
  std::lock_guard lock(mutex_);
  const std::string key = ConnectionsKey(version);
  const std::string field(holder);
  if (count == 0) {
    Command(redis_.get(), "HDEL %s %b", key.c_str(), field.data(), field.size());
  } else {
    Command(redis_.get(), "HSET %s %b %lld", key.c_str(), field.data(), field.size(), static_cast<long long>(count));
  }
}

RedisRoomDirectory::Cached& RedisRoomDirectory::Fetch(std::string_view version) {
  const auto now = std::chrono::steady_clock::now();
  auto cached = cache_.find(version);
  if (cached != cache_.end() && now - cached->second.at < std::chrono::duration<double>(options_.listCache))
    return cached->second;
  Cached fresh;
  fresh.at = now;
  fresh.hash = 14695981039346656037ull;
  std::map<std::string, bool, std::less<>> alive;  // by relay
  auto isAlive = [&](std::string_view holder) {
    const std::string relay(RelayOf(holder));
    auto it = alive.find(relay);
    if (it == alive.end()) it = alive.emplace(relay, Alive(holder)).first;
    return it->second;
  };
  const std::string roomsKey = RoomsKey(version);
  if (Reply all = Command(redis_.get(), "HGETALL %s", roomsKey.c_str()); all && all->type == REDIS_REPLY_ARRAY) {
    for (std::size_t i = 0; i + 1 < all->elements; i += 2) {
      const std::string_view name(all->element[i]->str, all->element[i]->len);
      const std::string_view record(all->element[i + 1]->str, all->element[i + 1]->len);
      DirectoryRoom room;
      if (!Parse(name, record, room)) continue;
      if (!isAlive(room.holder)) {
        // A dead relay's room leaves the directory.
        Command(redis_.get(), "HDEL %s %b", roomsKey.c_str(), name.data(), name.size());
        continue;
      }
      fresh.hash = Hash(Hash(fresh.hash, name), record);
      fresh.listing.rooms.push_back(std::move(room));
    }
  }
  const std::string connectionsKey = ConnectionsKey(version);
  if (Reply all = Command(redis_.get(), "HGETALL %s", connectionsKey.c_str()); all && all->type == REDIS_REPLY_ARRAY) {
    for (std::size_t i = 0; i + 1 < all->elements; i += 2) {
      const std::string_view holder(all->element[i]->str, all->element[i]->len);
      if (!isAlive(holder)) {
        Command(redis_.get(), "HDEL %s %b", connectionsKey.c_str(), holder.data(), holder.size());
        continue;
      }
      const std::string count(all->element[i + 1]->str, all->element[i + 1]->len);
      fresh.listing.connections += std::atoll(count.c_str());
      fresh.hash = Hash(Hash(fresh.hash, holder), count);
    }
  }
  std::sort(fresh.listing.rooms.begin(), fresh.listing.rooms.end(),
            [](const DirectoryRoom& a, const DirectoryRoom& b) { return a.name < b.name; });
  return cache_.insert_or_assign(std::string(version), std::move(fresh)).first->second;
}

DirectoryListing RedisRoomDirectory::List(std::string_view version) {
  std::lock_guard lock(mutex_);
  return Fetch(version).listing;
}

std::uint64_t RedisRoomDirectory::Changes(std::string_view version) {
  std::lock_guard lock(mutex_);
  return Fetch(version).hash;
}

}  // namespace net
