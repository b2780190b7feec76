#pragma once
// Matches of eight bots in one process on the virtual clock, over the in-process network with
// latency, jitter and lost samples, and the checks every peer's view must pass at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/bots/bot.h"
#include "game/match/action_feed.h"
#include "game/match/room_events.h"
#include "game/player/fps_controller.h"
#include "game/player/soldier_ownership.h"
#include "game/settings/properties.h"
#include "net/package/network_client.h"
#include "net/testing/peer_rig.h"
#include "net/transport/loopback.h"
#include "testing/match/match_harness.h"
#include "testing/match/room_spec.h"

namespace game::testing {

constexpr int kBots = 8;
constexpr double kFrame = 1.0 / 30;

// FNV-1a over everything the run is checked by.
class TraceHash {
 public:
  void Add(std::string_view text) {
    for (const char c : text) hash_ = (hash_ ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    hash_ = (hash_ ^ 0xff) * 1099511628211ull;
  }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 14695981039346656037ull;
};

class Soak {
 public:
  Soak(std::uint64_t seed, const RoomSpec& spec) : match_(seed, kFrame) {
    match_.Rig().Network().SetConditions({.latency = 0.04, .jitter = 0.03, .loss = 0.05});
    for (int i = 0; i < kBots; ++i) {
      Peer& peer = match_.JoinRoom("Bot" + std::to_string(i + 1), spec);
      peer.Engine().Emplace<bots::Bot>(
          bots::BotOptions{.skill = 1 + i % 5, .lobby = {}, .seed = seed * 31 + static_cast<std::uint64_t>(i)});
      peer.Engine().Get<RoomEvents>().onFeedEntry.emplace_back([this, i](const ActionReport& r) {
        feeds_[i].push_back(r.leftText + "|" + r.middleText + "|" + r.rightText);
        // A kill names the killer on the left and the victim on the right.
        if (!r.leftText.empty() && !r.rightText.empty()) ++killEntries_[i];
      });
    }
  }

  Peer& operator[](int i) { return match_[static_cast<std::size_t>(i)]; }
  bool InRoom(int i) { return (*this)[i].Net().CurrentRoom() != nullptr; }
  int Status(int i) { return (*this)[i].RoomInt(props::kGameStatus, -1); }

  // Runs until the first peer in the room has seen `rounds` more rounds end, sampling as it goes.
  bool PlayRounds(int rounds, double maxSeconds, const std::function<void(double)>& during = {}) {
    const double start = match_.Now();
    int ended = 0, last = -1;
    double nextSample = 0;
    return match_.RunUntil(
        [&] {
          const double t = match_.Now() - start;
          if (during) during(t);
          if (t >= nextSample) {
            Sample();
            nextSample = t + 0.5;
          }
          const int observer = FirstInRoom();
          const int status = Status(observer);
          if (last == props::status::kRunning && status != props::status::kRunning && status != -1) ++ended;
          last = status;
          return ended >= rounds;
        },
        maxSeconds);
  }

  int FirstInRoom() {
    for (int i = 0; i < kBots; ++i)
      if (InRoom(i)) return i;
    return 0;
  }

  // Health and positions now, on every peer in the room.
  void Sample() {
    for (int i = 0; i < kBots; ++i) {
      const net::RoomState* room = (*this)[i].Net().CurrentRoom();
      if (room == nullptr) continue;
      int kills = 0;
      for (const net::Player& p : room->players) {
        maxHealth_ = std::max(maxHealth_, p.properties.GetInt(props::kPlayerHP, props::kNoSoldier));
        kills += p.properties.GetInt(props::kKills);
      }
      mostKills_ = std::max(mostKills_, kills);
      if (FPSController* s = FindLocalSoldier((*this)[i].Engine())) {
        const engine::Vec3 at = s->GetTransform().Position();
        hash_.Add(std::to_string(i) + ":" + std::to_string(static_cast<int>(at.x * 100)) + "," +
                  std::to_string(static_cast<int>(at.z * 100)));
      }
    }
  }

  // Every peer in the room agrees on every player's kills and deaths and on the team scores.
  // Each kill is somebody's death, so there are no more kills than deaths, unless a player left:
  // a leaver's deaths leave with it while the kills scored on it stay.
  void ExpectAgreement(bool everyoneStayed = true) {
    const int first = FirstInRoom();
    const net::RoomState* referenceRoom = (*this)[first].Net().CurrentRoom();
    ASSERT_NE(referenceRoom, nullptr);
    const net::RoomState& reference = *referenceRoom;
    int kills = 0, deaths = 0;
    for (const net::Player& p : reference.players) {
      kills += p.properties.GetInt(props::kKills);
      deaths += p.properties.GetInt(props::kDeaths);
      hash_.Add(p.name + std::to_string(p.properties.GetInt(props::kKills)) + "/" +
                std::to_string(p.properties.GetInt(props::kDeaths)));
    }
    if (everyoneStayed) {
      EXPECT_LE(kills, deaths);
    }
    for (int i = 0; i < kBots; ++i) {
      const net::RoomState* roomHere = (*this)[i].Net().CurrentRoom();
      if (roomHere == nullptr) continue;
      const net::RoomState& room = *roomHere;
      ASSERT_EQ(room.players.size(), reference.players.size()) << "peer " << i;
      for (std::size_t k = 0; k < room.players.size(); ++k) {
        const net::Player& mine = room.players[k];
        const net::Player& theirs = reference.players[k];
        EXPECT_EQ(mine.actor, theirs.actor);
        for (const std::string_view key : {props::kKills, props::kDeaths})
          EXPECT_EQ(mine.properties.GetInt(key, -1), theirs.properties.GetInt(key, -1))
              << "peer " << i << " on " << theirs.name << "'s " << key;
      }
      for (const std::string_view key : {props::kTeamAScore, props::kTeamBScore})
        EXPECT_EQ(room.properties.GetInt(key, -1), reference.properties.GetInt(key, -1)) << "peer " << i << " " << key;
    }
  }

  void ExpectCleanLogs() {
    for (int i = 0; i < kBots; ++i)
      for (const engine::Log::Line& line : (*this)[i].Engine().GetLog().Lines())
        EXPECT_NE(line.level, engine::Log::Level::Error) << "peer " << i << ": " << line.text;
  }

  std::uint64_t Hash() {
    for (const auto& [peer, lines] : feeds_)
      for (const std::string& line : lines) hash_.Add(std::to_string(peer) + line);
    return hash_.Value();
  }

  int MaxHealth() const { return maxHealth_; }
  // The most kills the room's players had together at one time.
  int MostKills() const { return mostKills_; }

  // Each peer in the room has one feed entry for every death of the round so far.
  void ExpectAFeedEntryPerDeath() {
    for (int i = 0; i < kBots; ++i) {
      const net::RoomState* room = (*this)[i].Net().CurrentRoom();
      if (room == nullptr) continue;
      int deaths = 0;
      for (const net::Player& p : room->players) deaths += p.properties.GetInt(props::kDeaths);
      EXPECT_EQ(killEntries_[i], deaths) << "peer " << i;
    }
  }
  MatchHarness& Match() { return match_; }

 private:
  MatchHarness match_;
  std::map<int, std::vector<std::string>> feeds_;
  TraceHash hash_;
  int maxHealth_ = 0;
  int mostKills_ = 0;
  std::map<int, int> killEntries_;
};

// Two team rounds; the master client leaves half way through the second. The hash of the run.
inline std::uint64_t PlayTeamRounds(std::uint64_t seed) {
  RoomSpec spec;
  spec.roundDuration = 40;
  spec.teamASpawns = 4;
  spec.teamBSpawns = 4;
  Soak soak(seed, spec);
  EXPECT_TRUE(soak.PlayRounds(1, 120));
  bool left = false;
  EXPECT_TRUE(soak.PlayRounds(1, 120, [&](double t) {
    if (!left && t > 30) {  // the pause between rounds, then half of the round
      EXPECT_TRUE(soak[0].Net().IsMasterClient());
      EXPECT_TRUE(soak[0].Net().LeaveRoom());
      left = true;
    }
  }));
  EXPECT_TRUE(left);
  soak.Match().Advance(2);
  EXPECT_FALSE(soak.InRoom(0));
  int masters = 0;
  for (int i = 1; i < kBots; ++i) masters += soak.InRoom(i) && soak[i].Net().IsMasterClient() ? 1 : 0;
  EXPECT_EQ(masters, 1);
  soak.ExpectAgreement(/*everyoneStayed=*/false);
  EXPECT_GT(soak.MostKills(), 0);  // a match without a kill fails
  EXPECT_LE(soak.MaxHealth(), props::kDefaultHealth);
  soak.ExpectCleanLogs();
  return soak.Hash();
}

}  // namespace game::testing
