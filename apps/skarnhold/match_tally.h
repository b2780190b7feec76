#pragma once
// A match report per player: kills, deaths, accuracy (hits of the shots fired, each of a
// shotgun's pellets a shot), the share of hits that struck the head, and the cash earned and
// spent. Each peer sees every hit and death, but only a player's own peer knows its shots and
// its cash, so every figure of a player is counted from that player's own peer alone: fed the
// entries several peers saw, the tally counts each once.
#include <iosfwd>
#include <map>
#include <string>

namespace skarnhold {

// One entry of the match as a peer saw it, its players by name.
struct MatchEntry {
  enum class Kind { Shot, Hit, Kill, Cash };
  Kind kind = Kind::Shot;
  std::string by;  // the shooter or the killer; unused for cash
  std::string victim;  // a hit's or a death's
  int pellets = 1;  // of a shot
  bool remote = false;  // a shot of another player, as a copy played it
  int bodyPart = 0;  // of a hit
  int amount = 0;  // of a cash change
};

class MatchTally {
 public:
  struct Player {
    int kills = 0, deaths = 0;
    int shots = 0, hits = 0, headHits = 0;
    int earned = 0, spent = 0;
  };

  // `self` has a peer of its own in the match, whether or not anything happens to it.
  void Present(const std::string& self);
  // Counts what `entry`, seen on `self`'s own peer, says of `self`; nothing of other players.
  void Count(const std::string& self, const MatchEntry& entry);

  const std::map<std::string, Player>& Players() const { return players_; }
  bool Empty() const { return players_.empty(); }
  // A line per player, most kills first (then fewest deaths, then by name).
  void Print(std::ostream& out) const;

 private:
  std::map<std::string, Player> players_;
};

}  // namespace skarnhold
