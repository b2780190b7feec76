#pragma once
// What a match came to, as one peer saw it: the kill feed as it ran, and at the end of each round
// the scoreboard (every player's team, kills and deaths), the team scores and the winner; then
// the report per player (match_tally.h) of every peer it watches.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "apps/skarnhold/match_tally.h"

namespace engine {
class Engine;
}

namespace skarnhold {

class MatchReport {
 public:
  struct Row {
    std::string name;
    int team = 0, kills = 0, deaths = 0;
  };
  struct Round {
    std::string mode;
    std::vector<Row> scoreboard;  // most kills first
    int teamAScore = 0, teamBScore = 0;
    std::string winner;
  };

  // Listens to the room's feed from now on, and watches this peer.
  explicit MatchReport(engine::Engine& engine);
  ~MatchReport();
  MatchReport(const MatchReport&) = delete;
  MatchReport& operator=(const MatchReport&) = delete;
  // Counts what the player of another peer of this process does into the report per player.
  void Watch(engine::Engine& peer);
  // Watches the round's status; a round that ends is recorded.
  void AfterFrame();

  const std::vector<Round>& Rounds() const { return rounds_; }
  const std::vector<std::string>& Feed() const { return feed_; }
  const MatchTally& Tally() const { return tally_; }
  void Print(std::ostream& out) const;

 private:
  Round Snapshot() const;

  engine::Engine& engine_;
  std::vector<std::string> feed_;
  std::vector<Round> rounds_;
  int lastStatus_ = -1;
  class PeerSink;
  std::vector<std::unique_ptr<PeerSink>> sinks_;
  MatchTally tally_;
};

}  // namespace skarnhold
