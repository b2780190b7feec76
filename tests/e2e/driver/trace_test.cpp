/*
 * Checks the trace from both ends: TraceWriter puts each entry on a line of its own as a JSON
 * object, and SummarizeTrace reads that text back, prints a readable summary and returns whether
 * the run ended well. Given a MatchTally, SummarizeTrace also adds the trace to it, so that one
 * tally fed with the traces of several players can print a joint report. The tests use string
 * streams throughout, so no files are involved.
 */
#include "apps/skarnhold/trace.h"

#include <gtest/gtest.h>

#include <sstream>

#include "apps/skarnhold/match_tally.h"
#include "apps/skarnhold/trace_summary.h"

namespace skarnhold {
namespace {

TEST(Trace, WritesOneJsonObjectPerLineAndSummarisesIt) {
  std::ostringstream out;
  TraceWriter trace(&out);
  // The seed is the largest 64-bit unsigned value and is written as a string, since a double would
  // round it.
  trace.Write(0, 0, "start", {{"seed", "18446744073709551615"}, {"seedFrom", "entropy"}});
  trace.Write(0.0166667, 1, "gui",
              {{"controls", engine::Data::List{engine::Data::Table{{"kind", "button"}, {"text", "Play Now"}}}}});
  trace.Write(1.5, 90, "scene", {{"index", 1}, {"name", "Harbour"}});
  trace.Write(1.6, 96, "room", {{"props", engine::Data::Table{{"MapName", "Harbour"}, {"KillLimit", 50}}}});
  trace.Write(2, 120, "end", {{"ok", true}, {"reason", "quit"}});

  std::istringstream lines(out.str());
  std::string line;
  std::getline(lines, line);
  // The second read replaces the "start" line, so the entry examined below is the "gui" one.
  std::getline(lines, line);
  const auto first = engine::Data::Parse(line);
  ASSERT_TRUE(first.has_value()) << line;
  EXPECT_EQ(first->Find("t")->AsNumber(), 0.017);  // milliseconds
  EXPECT_EQ(first->Find("frame")->AsNumber(), 1);
  EXPECT_EQ(first->Find("type")->AsString(), "gui");
  // The table keeps its fields in order, and the time comes first on the line.
  EXPECT_EQ(first->AsTable()[0].first, "t");

  std::ostringstream summary;
  EXPECT_TRUE(SummarizeTrace(out.str(), "peer 1", summary));
  const std::string s = summary.str();
  EXPECT_NE(s.find("== peer 1"), std::string::npos) << s;
  EXPECT_NE(s.find("start seed 18446744073709551615 (entropy)"), std::string::npos) << s;
  EXPECT_NE(s.find("scene 1 \"Harbour\""), std::string::npos) << s;
  EXPECT_NE(s.find("KillLimit=50"), std::string::npos) << s;
  EXPECT_NE(s.find("MapName=Harbour"), std::string::npos) << s;
  // The text of the button in the "gui" entry comes back in brackets as the last screen.
  EXPECT_NE(s.find("last screen: [Play Now]"), std::string::npos) << s;
  EXPECT_NE(s.find("end   ok: quit"), std::string::npos) << s;
}

// Three ways to fail: an "end" entry whose ok is false, a trace with no "end" entry, and a line
// that is not complete JSON. All three summaries go to the same sink, so the searches look for
// words that belong to one case.
TEST(Trace, SummaryFailsOnFailedUnfinishedOrBrokenTraces) {
  std::ostringstream failed;
  TraceWriter(&failed).Write(3, 180, "end", {{"ok", false}, {"reason", "s.txt:4: waitfor: timed out"}});
  std::ostringstream sink;
  EXPECT_FALSE(SummarizeTrace(failed.str(), "a", sink));
  EXPECT_NE(sink.str().find("FAILED: s.txt:4"), std::string::npos);

  std::ostringstream unfinished;
  // A trace that stops after a scene, as when a run is cut off before it can write its end.
  TraceWriter(&unfinished).Write(1, 60, "scene", {{"index", 0}, {"name", "Menu"}});
  EXPECT_FALSE(SummarizeTrace(unfinished.str(), "b", sink));
  EXPECT_FALSE(SummarizeTrace("{\"t\": 1,\n", "c", sink));
  EXPECT_NE(sink.str().find("unreadable line 1"), std::string::npos);
}

// Two players' own traces of one fight: each saw every hit and death, but a player's figures
// come from its own trace alone (the other's shots it played, the hits and deaths it saw of
// others count nothing).
TEST(Trace, TheMatchReportCountsEachPlayerFromItsOwnTrace) {
  using Fields = engine::Data::Table;
  // The "remote" field is present only on shots the trace's owner merely saw, so its absence marks
  // the owner's own shot.
  const auto shot = [](const char* who, const char* weapon, int pellets, bool remote) {
    Fields f{{"shooterName", who}, {"weapon", weapon}, {"pellets", pellets}};
    if (remote) f.emplace_back("remote", true);
    return f;
  };
  // The report counts part 0 as a headshot: Ann's hits with parts 0, 1 and 0 give 2 of 3, or 67%.
  const auto hit = [](const char* by, const char* victim, int part) {
    return Fields{{"shooterName", by}, {"victimName", victim}, {"weapon", "Rifle"}, {"part", part}};
  };
  const auto kill = [](const char* by, const char* victim) {
    return Fields{{"killerName", by}, {"victimName", victim}, {"weapon", "Rifle"}, {"part", 0}};
  };
  const auto cash = [](int amount) { return Fields{{"amount", amount}, {"reason", "x"}}; };
  // The "me" table names the player whose trace this is, which is how the tally can tell own
  // figures from those of others.
  const auto joined = [](const char* name) {
    return Fields{{"joined", "Duel"}, {"me", Fields{{"actor", 1}, {"name", name}}}};
  };
  std::ostringstream ann, ben;
  TraceWriter a(&ann), b(&ben);
  a.Write(1, 1, "room", joined("Ann"));
  // Accuracy counts pellets, not trigger pulls: three rifle shots of 1 and one shot of 7 make 10,
  // and Ben's remote shot is left out. With 3 hits that is 30%.
  for (const Fields& f :
       {shot("Ann", "Rifle", 1, false), shot("Ann", "Rifle", 1, false), shot("Ben", "Sidearm", 1, true),
        shot("Ann", "Rifle", 1, false), shot("Ann", "Scatter Gun", 7, false)})
    a.Write(2, 2, "shot", f);
  for (const Fields& f : {hit("Ann", "Ben", 0), hit("Ann", "Ben", 1), hit("Ben", "Ann", 2), hit("Ann", "Ben", 0)})
    a.Write(3, 3, "hit", f);
  // The last kill is Ann by her own hand. It adds a death but no kill, so she ends with 1 kill and
  // 2 deaths.
  for (const Fields& f : {kill("Ann", "Ben"), kill("Ben", "Ann"), kill("Ann", "Ann")}) a.Write(4, 4, "kill", f);
  // Positive amounts add up to the 250 earned; the negative one becomes the 100 spent.
  for (int amount : {150, 100, -100}) a.Write(5, 5, "cash", cash(amount));
  // The purchase shows up in the summary as a "buy" line, but its price of 700 is not in the
  // report's spent figure, which comes from the cash entries.
  a.Write(6, 6, "purchase", {{"item", "Heavy Revolver"}, {"price", 700}, {"section", 2}});
  a.Write(9, 9, "end", {{"ok", true}, {"reason", "quit"}});

  b.Write(1, 1, "room", joined("Ben"));
  for (const Fields& f :
       {shot("Ben", "Sidearm", 1, false), shot("Ann", "Rifle", 1, true), shot("Ben", "Sidearm", 1, false)})
    b.Write(2, 2, "shot", f);
  // Only the first hit is Ben's own, so he has 1 hit from 2 shots, and none of it a headshot.
  for (const Fields& f : {hit("Ben", "Ann", 2), hit("Ann", "Ben", 0)}) b.Write(3, 3, "hit", f);
  for (const Fields& f : {kill("Ann", "Ben"), kill("Ben", "Ann"), kill("Ann", "Ann")}) b.Write(4, 4, "kill", f);
  b.Write(5, 5, "cash", cash(100));
  b.Write(9, 9, "end", {{"ok", true}, {"reason", "quit"}});

  // Both calls below must get this same tally, or the report would hold one player only.
  MatchTally tally;
  std::ostringstream summary;
  EXPECT_TRUE(SummarizeTrace(ann.str(), "ann", summary, &tally));
  EXPECT_TRUE(SummarizeTrace(ben.str(), "ben", summary, &tally));
  EXPECT_NE(summary.str().find("kill  Ann [Rifle] Ben"), std::string::npos) << summary.str();
  EXPECT_NE(summary.str().find("buy   Heavy Revolver for 700"), std::string::npos) << summary.str();
  std::ostringstream report;
  tally.Print(report);
  // The whole text is compared, so the order of players, the rounding and the wording all matter.
  // Ben is listed first although Ann's trace was added first.
  EXPECT_EQ(report.str(),
            "Match report (each player as its own peer saw it):\n"
            "  Ben: kills 1, deaths 1, accuracy 50% (1 of 2 shots), headshots 0% (0 of 1 hits), cash earned 100, "
            "spent 0\n"
            "  Ann: kills 1, deaths 2, accuracy 30% (3 of 10 shots), headshots 67% (2 of 3 hits), cash earned 250, "
            "spent 100\n");
}

// A writer with a null stream is a valid, disabled writer, so callers may write to it without
// asking Enabled first.
TEST(Trace, WritesNothingWithoutAStream) {
  TraceWriter trace(nullptr);
  EXPECT_FALSE(trace.Enabled());
  trace.Write(1, 1, "log", {{"text", "x"}});  // must not crash
}

}  // namespace
}  // namespace skarnhold
