/*
 * Reads a whole trace and prints it as short lines of text, feeding the match entries to a tally
 * on the way. It works in two passes: the first parses every line and gives up at the first
 * unreadable one, the second walks the parsed entries in order. The second pass carries state from
 * entry to entry: who the peer's own player is, the latest GUI controls and how the run ended. The
 * helpers read fields leniently, so a missing or wrongly typed text or number becomes a default
 * instead of an error.
 */
#include "apps/skarnhold/trace_summary.h"

#include <cstdio>
#include <optional>
#include <ostream>
#include <vector>

#include "apps/skarnhold/match_tally.h"
#include "engine/core/data.h"

namespace skarnhold {
namespace {

// Pads to eight characters with three decimals so the columns line up: 12.5 becomes "12.500" after
// two spaces. An entry without a time shows 0.000.
std::string Time(const engine::Data& line) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%8.3f", line.Find("t") != nullptr ? line.Find("t")->AsNumber() : 0.0);
  return buffer;
}

// A field of another type reads as empty, just like a missing one. Callers rely on this to test
// whether a text is present.
std::string Str(const engine::Data& line, std::string_view key) {
  const engine::Data* d = line.Find(key);
  return d != nullptr && d->IsString() ? d->AsString() : std::string();
}

// A compact form of a property table: key=value pairs.
std::string Props(const engine::Data* props) {
  if (props == nullptr || !props->IsTable()) return {};
  std::string out;
  for (const auto& [key, value] : props->AsTable()) {
    if (!out.empty()) out += ' ';
    out += key;
    out += '=';
    // Texts go in without quotes and other values as JSON, so a text "x" under a and a number 3
    // under b give: a=x b=3.
    out += value.IsString() ? value.AsString() : value.ToJson();
  }
  return out;
}

int Int(const engine::Data& line, std::string_view key, int otherwise = 0) {
  const engine::Data* d = line.Find(key);
  // The cast drops the fraction, so 2.9 reads as 2.
  return d != nullptr && d->IsNumber() ? static_cast<int>(d->AsNumber()) : otherwise;
}

// The match entry of a trace line, when it is one.
std::optional<MatchEntry> ToEntry(const engine::Data& line, const std::string& type) {
  MatchEntry e;
  if (type == "shot") {
    e.kind = MatchEntry::Kind::Shot;
    e.by = Str(line, "shooterName");
    // A shot without a pellet count is taken as a single pellet.
    e.pellets = Int(line, "pellets", 1);
    const engine::Data* remote = line.Find("remote");
    e.remote = remote != nullptr && remote->IsBool() && remote->AsBool();
  } else if (type == "hit") {
    e.kind = MatchEntry::Kind::Hit;
    e.by = Str(line, "shooterName");
    e.victim = Str(line, "victimName");
    // A hit that names no body part gets -1, which keeps it apart from part 0.
    e.bodyPart = Int(line, "part", -1);
  } else if (type == "kill") {
    e.kind = MatchEntry::Kind::Kill;
    e.by = Str(line, "killerName");
    e.victim = Str(line, "victimName");
  } else if (type == "cash") {
    e.kind = MatchEntry::Kind::Cash;
    e.amount = Int(line, "amount");
  } else {
    return std::nullopt;
  }
  return e;
}

// This peer's own player, from the entry of a joined room.
std::optional<std::string> Self(const engine::Data& line) {
  const engine::Data* me = line.Find("me");
  if (me == nullptr || !me->IsTable()) return std::nullopt;
  const std::string name = Str(*me, "name");
  // A peer without a name is known by its actor number, for example "actor 3".
  return name.empty() ? "actor " + std::to_string(Int(*me, "actor")) : name;
}

}  // namespace

bool SummarizeTrace(std::string_view text, std::string_view title, std::ostream& out, MatchTally* tally) {
  out << "== " << title << '\n';
  // Points into an element of the vector below. That is sound because the vector stops growing
  // before the second pass sets the pointer.
  const engine::Data* lastControls = nullptr;
  std::vector<engine::Data> lines;
  bool ended = false, ok = false;
  std::size_t start = 0;
  int lineNumber = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line may lack its newline. The start then moves one past the end of the text, which
    // ends the loop.
    if (end == std::string_view::npos) end = text.size();
    // Blank lines are counted before they are skipped, so the number in an error message matches
    // the line in the text.
    ++lineNumber;
    const std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    if (raw.empty()) continue;
    std::string error;
    auto line = engine::Data::Parse(raw, &error);
    if (!line || !line->IsTable()) {
      out << "  unreadable line " << lineNumber << ": " << (error.empty() ? "not an object" : error) << '\n';
      // Nothing has been tallied yet at this point, so an unreadable trace leaves the tally
      // untouched.
      return false;
    }
    lines.push_back(std::move(*line));
  }
  std::optional<std::string> self;
  for (const engine::Data& line : lines) {
    const std::string type = Str(line, "type");
    // Only the entry for joining a room carries "me"; later property changes leave the known
    // player as it is, and joining again replaces it.
    if (type == "room" && line.Find("me") != nullptr) {
      self = Self(line);
      if (tally != nullptr && self) tally->Present(*self);
    }
    // Match entries before the first join are not counted, as there is no player yet to count them
    // for.
    if (tally != nullptr && self)
      if (const std::optional<MatchEntry> entry = ToEntry(line, type)) tally->Count(*self, *entry);
    if (type == "gui") {
      // Prints nothing now. Each GUI entry replaces the one before, so the last screen remains for
      // the end of the summary.
      lastControls = line.Find("controls");
    } else if (type == "start") {
      out << Time(line) << "  start seed " << Str(line, "seed") << " (" << Str(line, "seedFrom") << ")\n";
    } else if (type == "scene") {
      const engine::Data* index = line.Find("index");
      out << Time(line) << "  scene " << (index != nullptr ? index->ToJson() : "?") << " \"" << Str(line, "name")
          << "\"\n";
    } else if (type == "room") {
      out << Time(line) << "  room  ";
      // Here "joined" holds the room's name, whereas in a player entry it is a flag, which is why
      // that branch tests only for the key.
      if (!Str(line, "joined").empty()) {
        out << "joined \"" << Str(line, "joined") << "\"";
        if (const engine::Data* players = line.Find("players"); players != nullptr && players->IsList()) {
          out << " with";
          for (const engine::Data& p : players->AsList()) out << ' ' << (p.IsString() ? p.AsString() : p.ToJson());
        }
        out << ": ";
      }
      if (line.Find("left") != nullptr) out << "left";
      out << Props(line.Find("props")) << '\n';
    } else if (type == "player") {
      out << Time(line) << "  player " << Str(line, "name");
      if (line.Find("joined") != nullptr) out << " joined the room";
      if (line.Find("left") != nullptr) out << " left the room";
      if (line.Find("props") != nullptr) out << ": " << Props(line.Find("props"));
      out << '\n';
    } else if (type == "log") {
      out << Time(line) << "  log   " << Str(line, "text") << '\n';
    } else if (type == "script") {
      out << Time(line) << "  do    " << Str(line, "command");
      if (!Str(line, "text").empty()) out << " \"" << Str(line, "text") << '"';
      out << '\n';
    } else if (type == "feed") {
      out << Time(line) << "  feed  " << Str(line, "left") << ' ' << Str(line, "middle") << ' ' << Str(line, "right")
          << '\n';
    } else if (type == "chat") {
      out << Time(line) << "  chat  " << Str(line, "sender") << ": " << Str(line, "text") << '\n';
    } else if (type == "kill") {
      out << Time(line) << "  kill  " << Str(line, "killerName") << " [" << Str(line, "weapon") << "] "
          << Str(line, "victimName") << '\n';
    } else if (type == "deathcam") {
      out << Time(line) << "  dead  watching " << Str(line, "killerName") << '\n';
    } else if (type == "purchase") {
      out << Time(line) << "  buy   " << Str(line, "item") << " for " << Int(line, "price") << '\n';
    } else if (type == "spawn") {
      const engine::Data* team = line.Find("team");
      out << Time(line) << "  spawn team " << (team != nullptr ? team->ToJson() : "?") << '\n';
    } else if (type == "end") {
      ended = true;
      const engine::Data* okField = line.Find("ok");
      // If there are several end entries, the last one decides the result.
      ok = okField != nullptr && okField->AsBool();
      out << Time(line) << "  end   " << (ok ? "ok" : "FAILED") << ": " << Str(line, "reason") << '\n';
    }
  }
  if (lastControls != nullptr && lastControls->IsList()) {
    out << "  last screen:";
    for (const engine::Data& control : lastControls->AsList()) {
      const std::string label = Str(control, "text");
      if (!label.empty()) out << " [" << label << ']';
    }
    out << '\n';
  }
  if (!ended) out << "  the trace has no end entry\n";
  // A trace that breaks off without an end entry counts as a failure, even if all its lines were
  // readable.
  return ended && ok;
}

}  // namespace skarnhold
