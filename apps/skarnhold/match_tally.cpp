/*
 * Adds up match entries per player and prints them as a ranked table. Count takes from an entry
 * just what concerns the player whose peer saw it, so feeding it the same hit from several peers
 * doesn't count it twice.
 */
#include "apps/skarnhold/match_tally.h"

#include <algorithm>
#include <ostream>
#include <vector>

namespace skarnhold {
namespace {

// "40% (4 of 10 shots)", or "-" without a single one.
std::string Share(int part, int whole, const char* of) {
  if (whole <= 0) return std::string("- (no ") + of + ")";
  // Adding half the divisor rounds to nearest: 2 of 3 gives (400 + 3) / 6 = 67. The long long
  // factors keep large counts from overflowing.
  const int percent = static_cast<int>((200LL * part + whole) / (2LL * whole));  // rounded
  return std::to_string(percent) + "% (" + std::to_string(part) + " of " + std::to_string(whole) + ' ' + of + ')';
}

}  // namespace

// Leaves figures already counted untouched.
void MatchTally::Present(const std::string& self) { players_.try_emplace(self); }

void MatchTally::Count(const std::string& self, const MatchEntry& e) {
  Player& p = players_[self];
  switch (e.kind) {
    case MatchEntry::Kind::Shot:
      // A shot reported with no pellets still counts as one.
      if (!e.remote && e.by == self) p.shots += std::max(e.pellets, 1);
      break;
    case MatchEntry::Kind::Hit:
      if (e.by != self) break;
      ++p.hits;
      p.headHits += e.bodyPart == 0 ? 1 : 0;
      break;
    case MatchEntry::Kind::Kill:
      // The victim is tested first, so a fall, where killer and victim are the same, is a death
      // and not a kill.
      if (e.victim == self) ++p.deaths;
      else if (e.by == self) ++p.kills;
      break;
    case MatchEntry::Kind::Cash:
      if (e.amount > 0) p.earned += e.amount;
      else p.spent -= e.amount;
      break;
  }
}

void MatchTally::Print(std::ostream& out) const {
  // The map yields names in order, and the stable sort keeps that order for equal kills and
  // deaths.
  std::vector<std::pair<std::string, Player>> rows(players_.begin(), players_.end());
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    if (a.second.kills != b.second.kills) return a.second.kills > b.second.kills;
    return a.second.deaths < b.second.deaths;
  });
  out << "Match report (each player as its own peer saw it):\n";
  for (const auto& [name, p] : rows) {
    out << "  " << name << ": kills " << p.kills << ", deaths " << p.deaths << ", accuracy "
        << Share(p.hits, p.shots, "shots") << ", headshots " << Share(p.headHits, p.hits, "hits") << ", cash earned "
        << p.earned << ", spent " << p.spent << '\n';
  }
}

}  // namespace skarnhold
