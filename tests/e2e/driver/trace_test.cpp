#include "apps/skarnhold/trace.h"

#include <gtest/gtest.h>

#include <sstream>

#include "apps/skarnhold/trace_summary.h"

namespace skarnhold {
namespace {

TEST(Trace, WritesOneJsonObjectPerLineAndSummarisesIt) {
  std::ostringstream out;
  TraceWriter trace(&out);
  trace.Write(0, 0, "start", {{"seed", "18446744073709551615"}, {"seedFrom", "entropy"}});
  trace.Write(0.0166667, 1, "gui",
              {{"controls", engine::Data::List{engine::Data::Table{{"kind", "button"}, {"text", "Play Now"}}}}});
  trace.Write(1.5, 90, "scene", {{"index", 1}, {"name", "Harbour"}});
  trace.Write(1.6, 96, "room", {{"props", engine::Data::Table{{"MapName", "Harbour"}, {"KillLimit", 50}}}});
  trace.Write(2, 120, "end", {{"ok", true}, {"reason", "quit"}});

  std::istringstream lines(out.str());
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  const auto first = engine::Data::Parse(line);
  ASSERT_TRUE(first.has_value()) << line;
  EXPECT_EQ(first->Find("t")->AsNumber(), 0.017);  // milliseconds
  EXPECT_EQ(first->Find("frame")->AsNumber(), 1);
  EXPECT_EQ(first->Find("type")->AsString(), "gui");
  EXPECT_EQ(first->AsTable()[0].first, "t");

  std::ostringstream summary;
  EXPECT_TRUE(SummarizeTrace(out.str(), "peer 1", summary));
  const std::string s = summary.str();
  EXPECT_NE(s.find("== peer 1"), std::string::npos) << s;
  EXPECT_NE(s.find("start seed 18446744073709551615 (entropy)"), std::string::npos) << s;
  EXPECT_NE(s.find("scene 1 \"Harbour\""), std::string::npos) << s;
  EXPECT_NE(s.find("KillLimit=50"), std::string::npos) << s;
  EXPECT_NE(s.find("MapName=Harbour"), std::string::npos) << s;
  EXPECT_NE(s.find("last screen: [Play Now]"), std::string::npos) << s;
  EXPECT_NE(s.find("end   ok: quit"), std::string::npos) << s;
}

TEST(Trace, SummaryFailsOnFailedUnfinishedOrBrokenTraces) {
  std::ostringstream failed;
  TraceWriter(&failed).Write(3, 180, "end", {{"ok", false}, {"reason", "s.txt:4: waitfor: timed out"}});
  std::ostringstream sink;
  EXPECT_FALSE(SummarizeTrace(failed.str(), "a", sink));
  EXPECT_NE(sink.str().find("FAILED: s.txt:4"), std::string::npos);

  std::ostringstream unfinished;
  TraceWriter(&unfinished).Write(1, 60, "scene", {{"index", 0}, {"name", "Menu"}});
  EXPECT_FALSE(SummarizeTrace(unfinished.str(), "b", sink));
  EXPECT_FALSE(SummarizeTrace("{\"t\": 1,\n", "c", sink));
  EXPECT_NE(sink.str().find("unreadable line 1"), std::string::npos);
}

TEST(Trace, WritesNothingWithoutAStream) {
  TraceWriter trace(nullptr);
  EXPECT_FALSE(trace.Enabled());
  trace.Write(1, 1, "log", {{"text", "x"}});  // must not crash
}

}  // namespace
}  // namespace skarnhold
