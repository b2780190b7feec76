/*
 * Checks ParseScript, which turns the text of a driver script into a list of commands, or into no
 * value and an error message. One test parses a text with many command forms and looks at the
 * field each argument ends up in, since commands of different kinds share the same few fields. The
 * other feeds in one bad script after another and checks that the message names the file, the line
 * and the expected usage.
 */
#include "apps/skarnhold/script.h"

#include <gtest/gtest.h>

namespace skarnhold {
namespace {

using Kind = ScriptCommand::Kind;

// The entry at index i of the result is the i-th command, not the i-th line: the comment line and
// the blank line give no command but still count as lines. The text also carries a trailing
// comment, escaped quotes and one CRLF line end, which must not become part of an argument.
TEST(Script, ParsesEveryCommand) {
  const char* text =
      "# a comment line\n"
      "\n"
      "wait 1.5\n"
      "press \"Play Now\"   # trailing comment\n"
      "click 640 360.5\n"
      "type 1 \"Ann \\\"A\\\" \\\\ B\"\n"
      "clear 2\n"
      "key Return\n"
      "touch begin 3 10 20\n"
      "touch move 3 15 25\n"
      "touch end 3\n"
      "waitfor \"Connect\"\n"
      "waitfor \"Browse Rooms*\" 5\n"
      "waitscene Harbour 12\n"
      "waitscene 1\n"
      "waitplayers 2 40\n"
      "move -0.5 1\n"
      "walkto 16.5 -26 20\n"
      "face 90\n"
      "quit\r\n"
      "tap \"Fire button icon\"\n"
      "hold \"Fire button icon\" 0.5 2\n"
      "drag \"Moviment Button\" 0 -80 1.5\n"
      "waitnear \"Ben\" 8 -8 12\n"
      "aimat \"Ben\"\n";
  std::string error;
  const auto script = ParseScript(text, "s.txt", &error);
  ASSERT_TRUE(script.has_value()) << error;
  const auto& c = script->commands;
  // Stops the test on a wrong count, because the checks below index up to c[22]. The text has 25
  // lines, less the comment and the blank one.
  ASSERT_EQ(c.size(), 23u);
  EXPECT_EQ(c[0].kind, Kind::Wait);
  EXPECT_EQ(c[0].seconds, 1.5);
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[1].kind, Kind::Press);
  EXPECT_EQ(c[1].text, "Play Now");
  EXPECT_EQ(c[2].point, engine::Vec2(640, 360.5f));
  EXPECT_EQ(c[3].number, 1);
  EXPECT_EQ(c[3].text, "Ann \"A\" \\ B");
  EXPECT_EQ(c[4].kind, Kind::Clear);
  EXPECT_EQ(c[5].key, engine::Key::Return);
  EXPECT_EQ(c[6].kind, Kind::TouchBegin);
  EXPECT_EQ(c[6].number, 3);
  EXPECT_EQ(c[7].point, engine::Vec2(15, 25));
  EXPECT_EQ(c[8].kind, Kind::TouchEnd);
  EXPECT_EQ(c[9].seconds, 30);  // default time-out
  EXPECT_EQ(c[10].text, "Browse Rooms*");
  EXPECT_EQ(c[10].seconds, 5);
  EXPECT_EQ(c[11].text, "Harbour");
  // A scene given by name goes into the text and leaves the number at -1; a scene given by index,
  // as in the next command, sets the number.
  EXPECT_EQ(c[11].number, -1);
  EXPECT_EQ(c[12].number, 1);
  EXPECT_EQ(c[13].kind, Kind::WaitPlayers);
  EXPECT_EQ(c[13].number, 2);
  EXPECT_EQ(c[13].seconds, 40);
  EXPECT_EQ(c[14].kind, Kind::Move);
  EXPECT_EQ(c[14].point, engine::Vec2(-0.5f, 1));
  EXPECT_EQ(c[15].kind, Kind::WalkTo);
  // For walkto and waitnear the two components of the point are X and Z on the ground, not a
  // screen position.
  EXPECT_EQ(c[15].point, engine::Vec2(16.5f, -26));
  EXPECT_EQ(c[15].seconds, 20);
  EXPECT_EQ(c[16].kind, Kind::Face);
  // The angle in degrees travels in the x of the point; without a second argument the time-out is
  // 30.
  EXPECT_EQ(c[16].point.x, 90);
  EXPECT_EQ(c[16].seconds, 30);
  EXPECT_EQ(c[17].kind, Kind::Quit);
  EXPECT_EQ(c[17].line, 20);
  EXPECT_EQ(c[18].kind, Kind::Tap);
  EXPECT_EQ(c[18].text, "Fire button icon");
  EXPECT_EQ(c[18].number, 0);  // the default finger
  EXPECT_EQ(c[19].kind, Kind::Hold);
  EXPECT_EQ(c[19].seconds, 0.5);
  // The optional last argument is the finger, so "0.5 2" means 0.5 seconds with finger 2.
  EXPECT_EQ(c[19].number, 2);
  EXPECT_EQ(c[20].kind, Kind::Drag);
  // Here the point holds the offset DX, DY of the drag, not a place.
  EXPECT_EQ(c[20].point, engine::Vec2(0, -80));
  EXPECT_EQ(c[20].seconds, 1.5);
  EXPECT_EQ(c[21].kind, Kind::WaitNear);
  EXPECT_EQ(c[21].text, "Ben");
  EXPECT_EQ(c[21].point, engine::Vec2(8, -8));
  EXPECT_EQ(c[21].seconds, 12);
  EXPECT_EQ(c[22].kind, Kind::AimAt);
  EXPECT_EQ(c[22].text, "Ben");
  EXPECT_EQ(c[22].seconds, 30);
}

TEST(Script, BadLinesNameTheLineAndTheProblem) {
  const std::pair<const char*, const char*> cases[] = {
      {"wait\n", "s.txt:1: usage: wait SECONDS"},
      {"wait -1", "s.txt:1: usage: wait SECONDS"},
      {"wait 1x", "s.txt:1: usage: wait SECONDS"},
      {"\n\npress Play", "s.txt:3: usage: press \"LABEL\""},
      {"press \"Play", "s.txt:1: string without its closing quote"},
      {"press \"a\\n\"", "s.txt:1: unknown escape"},
      {"type 0 \"x\"", "s.txt:1: usage: type N \"TEXT\""},
      {"key Banana", "s.txt:1: unknown key \"Banana\""},
      {"touch begin 1 2", "s.txt:1: usage: touch begin|move FINGER X Y"},
      {"touch end 1 2 3", "s.txt:1: usage: touch end FINGER"},
      {"touch hold 1", "s.txt:1: usage: touch begin|move"},
      {"waitfor \"x\" 0", "s.txt:1: usage: waitfor"},
      {"tap Fire", "s.txt:1: usage: tap \"NAME\" [FINGER]"},
      {"hold \"Fire\"", "s.txt:1: usage: hold \"NAME\" SECONDS [FINGER]"},
      {"hold \"Fire\" 1 -1", "s.txt:1: usage: hold"},
      {"drag \"Pad\" 10 1", "s.txt:1: usage: drag \"NAME\" DX DY SECONDS [FINGER]"},
      {"quit now", "s.txt:1: usage: quit"},
      {"waitplayers 0", "s.txt:1: usage: waitplayers N [SECONDS]"},
      {"move 0 1.5", "s.txt:1: usage: move X Y (each -1..1)"},
      {"move 1", "s.txt:1: usage: move X Y"},
      {"walkto 3", "s.txt:1: usage: walkto X Z [SECONDS]"},
      {"walkto 3 4 0", "s.txt:1: usage: walkto X Z [SECONDS]"},
      {"face north", "s.txt:1: usage: face DEGREES [SECONDS]"},
      {"waitnear \"Ben\" 8", "s.txt:1: usage: waitnear \"NAME\" X Z [SECONDS]"},
      {"aimat Ben", "s.txt:1: usage: aimat \"NAME\" [SECONDS]"},
      {"prss \"Play Now\"", "s.txt:1: unknown command \"prss\""},
      {"\"Play Now\"", "s.txt:1: a line starts with a command"},
  };
  for (const auto& [text, wanted] : cases) {
    // A fresh string for each case, so a message left from the case before cannot satisfy the
    // check.
    std::string error;
    EXPECT_FALSE(ParseScript(text, "s.txt", &error).has_value()) << text;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test and the wanted text may stop before the end of the message.
    EXPECT_EQ(error.rfind(wanted, 0), 0u) << "got: " << error << "\nwanted: " << wanted;
  }
}

}  // namespace
}  // namespace skarnhold
