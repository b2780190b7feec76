/*
 * Collects the course of a match from engine events and the room's properties, then prints it. A
 * PeerSink per watched engine turns its combat events into entries for the shared tally, under the
 * name of that engine's local player. Feed lines arrive through a listener on the main engine,
 * while ended rounds are found by polling: AfterFrame compares the room's status with the one it
 * saw before and takes a Snapshot when a round stops running. It therefore has to be called
 * regularly, as a status that comes and goes between two calls is missed.
 */
#include "apps/skarnhold/match_report.h"

#include <algorithm>
#include <ostream>

#include "engine/core/engine.h"
#include "game/combat/match_events.h"
#include "game/match/action_feed.h"
#include "game/match/room_events.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "net/package/network_client.h"

namespace skarnhold {
namespace props = game::props;

// What one peer's own player does and suffers, into the tally.
class MatchReport::PeerSink final : public game::MatchEventSink {
 public:
  // Registers for as long as the object lives; the destructor undoes it.
  PeerSink(engine::Engine& peer, MatchTally& tally) : peer_(peer), tally_(tally) {
    peer.Get<game::MatchEvents>().AddSink(*this);
  }
  ~PeerSink() override {
    // Find may give null, in which case there is nothing left to unregister from.
    if (auto* events = peer_.Find<game::MatchEvents>()) events->RemoveSink(*this);
  }
  // The event source holds this object's address, and a copy would never be registered itself.
  PeerSink(const PeerSink&) = delete;
  PeerSink& operator=(const PeerSink&) = delete;

  void OnShot(const game::ShotEvent& e) override {
    MatchEntry entry = Entry(MatchEntry::Kind::Shot, e.shooter, 0);
    entry.pellets = e.pellets;
    // Marks a shot that a copy of another player's soldier played, which the tally leaves out.
    entry.remote = e.thirdPerson;
    Count(entry);
  }
  void OnHit(const game::HitEvent& e) override {
    MatchEntry entry = Entry(MatchEntry::Kind::Hit, e.shooter, e.victim);
    entry.bodyPart = e.bodyPart;
    Count(entry);
  }
  void OnKill(const game::KillEvent& e) override { Count(Entry(MatchEntry::Kind::Kill, e.killer, e.victim)); }
  void OnCash(const game::CashEvent& e) override {
    MatchEntry entry = Entry(MatchEntry::Kind::Cash, 0, 0);
    entry.amount = e.amount;
    Count(entry);
  }

 private:
  std::string NameOf(std::int32_t actor) const {
    const net::Player* p = peer_.Get<net::NetworkClient>().FindPlayer(actor);
    return p != nullptr ? p->name : "actor " + std::to_string(actor);
  }
  MatchEntry Entry(MatchEntry::Kind kind, std::int32_t by, std::int32_t victim) const {
    MatchEntry entry;
    entry.kind = kind;
    // Actor 0 means there is nobody to name, as for cash, and leaves the field empty.
    if (by != 0) entry.by = NameOf(by);
    if (victim != 0) entry.victim = NameOf(victim);
    return entry;
  }
  // The local name is looked up for each event and is the key of the tally, so entry names and key
  // come from the same lookup and can be compared as text.
  void Count(const MatchEntry& entry) { tally_.Count(NameOf(peer_.Get<net::NetworkClient>().LocalActor()), entry); }
  engine::Engine& peer_;
  MatchTally& tally_;
};

// Defined here because destroying the sinks needs the complete PeerSink, which the header just
// declares.
MatchReport::~MatchReport() = default;

void MatchReport::Watch(engine::Engine& peer) { sinks_.push_back(std::make_unique<PeerSink>(peer, tally_)); }

MatchReport::MatchReport(engine::Engine& engine) : engine_(engine) {
  Watch(engine);
  engine.Get<game::RoomEvents>().onFeedEntry.emplace_back([this](const game::ActionReport& r) {
    std::string line = r.leftText;
    // Empty parts are skipped and a space goes between the others: "Ann", "" and "Bob" give "Ann
    // Bob".
    for (const std::string* part : {&r.middleText, &r.rightText})
      if (!part->empty()) line += (line.empty() ? "" : " ") + *part;
    feed_.push_back(line);
  });
}

// Reads the result from the room's properties at the moment of the call, so it must run while they
// still describe the ended round. Without a room the result is an empty Round.
MatchReport::Round MatchReport::Snapshot() const {
  Round round;
  const net::RoomState* room = engine_.Get<net::NetworkClient>().CurrentRoom();
  if (room == nullptr) return round;
  const game::GameSettings& settings = game::Settings(engine_);
  round.mode = room->properties.GetString(props::kGameMode);
  round.teamAScore = room->properties.GetInt(props::kTeamAScore);
  round.teamBScore = room->properties.GetInt(props::kTeamBScore);
  for (const net::Player& p : room->players)
    round.scoreboard.push_back({p.name, p.properties.GetInt(props::kTeam), p.properties.GetInt(props::kKills),
                                p.properties.GetInt(props::kDeaths)});
  // Stable, so players with equal kills keep the room's order.
  std::stable_sort(round.scoreboard.begin(), round.scoreboard.end(),
                   [](const Row& a, const Row& b) { return a.kills > b.kills; });
  // A missing status counts as running here, which matches neither team's win and falls through to
  // the winning player.
  const int status = room->properties.GetInt(props::kGameStatus, props::status::kRunning);
  if (status == props::status::kTeamAWon) {
    round.winner = settings.teamAName;
  } else if (status == props::status::kTeamBWon) {
    round.winner = settings.teamBName;
  } else if (const net::Value* w = room->properties.Find(props::kWinningPlayer);
             w != nullptr && w->Is<net::PlayerRef>()) {
    // The property holds a reference to the player, who may have left the room since winning.
    const net::Player* p = engine_.Get<net::NetworkClient>().FindPlayer(w->As<net::PlayerRef>()->actor);
    round.winner = p != nullptr ? p->name : "a player who left";
  } else {
    round.winner = "nobody (a draw)";
  }
  return round;
}

void MatchReport::AfterFrame() {
  const net::RoomState* room = engine_.Get<net::NetworkClient>().CurrentRoom();
  // -1 stands for having no room or no status yet, so it can't be mistaken for an ended round.
  const int status = room != nullptr ? room->properties.GetInt(props::kGameStatus, -1) : -1;
  // Fires on the step from running to another known status, hence once per round. Leaving a room
  // in mid-round gives -1 and records nothing, and neither does joining a room whose round is
  // already over.
  if (lastStatus_ == props::status::kRunning && status != props::status::kRunning && status != -1)
    rounds_.push_back(Snapshot());
  lastStatus_ = status;
}

void MatchReport::Print(std::ostream& out) const {
  const game::GameSettings& settings = game::Settings(engine_);
  out << "Kill feed:\n";
  for (const std::string& line : feed_) out << "  " << line << '\n';
  for (std::size_t i = 0; i < rounds_.size(); ++i) {
    const Round& r = rounds_[i];
    out << "Round " << i + 1 << " (" << r.mode << ") scoreboard:\n";
    for (const Row& row : r.scoreboard) {
      // In FFA, players under team A's value are shown as "playing", since the team name would
      // mean nothing there. A value that is neither team's prints as "spectator".
      const std::string team = row.team == props::team::kA
                                   ? (r.mode == props::kModeFFA ? "playing" : settings.teamAName)
                               : row.team == props::team::kB ? settings.teamBName
                                                             : "spectator";
      out << "  " << row.name << "  " << team << "  kills " << row.kills << "  deaths " << row.deaths << '\n';
    }
    // FFA has no team score to show.
    if (r.mode != props::kModeFFA)
      out << "  " << settings.teamAName << ' ' << r.teamAScore << " : " << r.teamBScore << ' ' << settings.teamBName
          << '\n';
    out << "  Winner: " << r.winner << '\n';
  }
  if (rounds_.empty()) out << "No round ended.\n";
  tally_.Print(out);
}

}  // namespace skarnhold
