/*
 * Checks how ParseOptions turns command-line arguments into ClientOptions, or into no value and a
 * reason. Both tests go through one small wrapper and share no state. The first feeds it valid
 * command lines and reads the fields back, including defaults and the choice of mode. The second
 * runs a table of bad command lines and compares the start of each message, so a reworded message
 * has to be changed there too.
 */
#include "apps/skarnhold/options.h"

#include <gtest/gtest.h>

namespace skarnhold {
namespace {

// Lets a test write its arguments as a braced list and leave out the error when it does not need
// one; ParseOptions then receives a null error pointer. The lists hold the options alone, without
// a program name in front.
std::optional<ClientOptions> ParsedOptions(std::vector<std::string> args, std::string* error = nullptr) {
  return ParseOptions(args, error);
}

TEST(ClientOptions, ReadsEveryHeadlessOption) {
  std::string error;
  const auto o = ParsedOptions(
      {"--headless", "--relay",    "127.0.0.1:7777", "--store",   "/tmp/s.txt", "--seed",   "42",        "--frame-time",
       "0.02",       "--script",   "a.txt",          "--trace",   "-",          "--screen", "1920x1080", "--max-frames",
       "100",        "--max-time", "12.5",           "--unpaced", "--content",  "/c"},
      &error);
  ASSERT_TRUE(o.has_value()) << error;
  EXPECT_EQ(o->mode, ClientOptions::Mode::Headless);
  // HOST:PORT arrives as one argument and is split into a host string and a numeric port.
  EXPECT_EQ(o->relayHost, "127.0.0.1");
  EXPECT_EQ(o->relayPort, 7777);
  EXPECT_EQ(o->storePath, "/tmp/s.txt");
  EXPECT_EQ(o->seed, 42u);
  // Compared exactly, not within a tolerance: the text 0.02 has to parse to the same double as the
  // literal.
  EXPECT_EQ(o->frameSeconds, 0.02);
  EXPECT_EQ(o->scriptPath, "a.txt");
  EXPECT_EQ(o->tracePath, "-");
  EXPECT_EQ(o->screenWidth, 1920);
  EXPECT_EQ(o->screenHeight, 1080);
  EXPECT_EQ(o->maxFrames, 100);
  EXPECT_EQ(o->maxSeconds, 12.5);
  EXPECT_FALSE(o->paced);
  EXPECT_EQ(o->contentDir, "/c");

  const auto defaults = ParsedOptions({"--headless"});
  ASSERT_TRUE(defaults.has_value());
  EXPECT_TRUE(defaults->relayHost.empty());  // an embedded relay
  EXPECT_FALSE(defaults->seed.has_value());  // drawn at start
  EXPECT_TRUE(defaults->paced);
  // Neither the first nor the last mode option simply wins: --demo takes over from a --headless
  // before it, and --help holds against a --headless after it.
  EXPECT_EQ(ParsedOptions({"--headless", "--demo"})->mode, ClientOptions::Mode::Demo);
  EXPECT_EQ(ParsedOptions({"--help", "--headless"})->mode, ClientOptions::Mode::Help);
  // Every path after --summarize is collected, in the order given.
  const auto summary = ParsedOptions({"--summarize", "a.jsonl", "b.jsonl"});
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(summary->traces, (std::vector<std::string>{"a.jsonl", "b.jsonl"}));
  // "none" is a keyword here, not a file name: it selects the memory store.
  EXPECT_TRUE(ParsedOptions({"--headless", "--store", "none"})->memoryStore);
  // No mode option is given, so the mode must come out as Window. --screenshot and --frame-figures
  // depend on that; the table below has both refused with --headless.
  const auto window = ParsedOptions({"--screenshot", "last.png", "--max-frames", "5", "--no-sound", "--frame-figures"});
  ASSERT_TRUE(window.has_value());
  EXPECT_EQ(window->mode, ClientOptions::Mode::Window);
  EXPECT_EQ(window->screenshotPath, "last.png");
  EXPECT_FALSE(window->sound);
  EXPECT_TRUE(window->frameFigures);
  EXPECT_FALSE(ParsedOptions({})->frameFigures);
  EXPECT_EQ(ParsedOptions({})->mode, ClientOptions::Mode::Window);
  // 5 is the highest skill accepted; the table below refuses 0 and 6.
  const auto bot = ParsedOptions({"--headless", "--bot", "--skill", "5", "--name", "Ada", "--room", "Dock", "--mode",
                                  "FFA", "--kill-limit", "25", "--bots", "7", "--rounds", "2"});
  ASSERT_TRUE(bot.has_value());
  EXPECT_TRUE(bot->bot);
  EXPECT_EQ(bot->skill, 5);
  EXPECT_EQ(bot->botName, "Ada");
  EXPECT_EQ(bot->roomName, "Dock");
  EXPECT_EQ(bot->roomMode, "FFA");
  EXPECT_EQ(bot->killLimit, 25);
  EXPECT_EQ(bot->extraBots, 7);
  EXPECT_EQ(bot->rounds, 2);
  // Unlike --name and --room, --bots works without --bot.
  EXPECT_EQ(ParsedOptions({"--bots", "6"})->extraBots, 6);  // the window fills its room
}

TEST(ClientOptions, RejectsBadValuesWithAReason) {
  // Each row pairs a command line with the start of the message it must give. Several rows sit
  // just outside a limit: 16 bots where 15 is the most, or port 70000, above the 65535 a port can
  // be. "0x100" is not a hexadecimal number here but a screen with width 0 and height 100.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--headless", "--screenshot", "a.png"}, "--screenshot needs the window"},
      {{"--screenshot"}, "--screenshot needs a path"},
      {{"--headless", "--frame-figures"}, "--frame-figures needs the window"},
      {{"--headless", "--relay", "localhost"}, "--relay needs HOST:PORT"},
      {{"--headless", "--relay", "h:70000"}, "--relay needs HOST:PORT"},
      {{"--headless", "--seed", "-3"}, "--seed needs"},
      {{"--headless", "--frame-time", "0"}, "--frame-time needs"},
      {{"--headless", "--frame-time", "nan"}, "--frame-time needs"},
      {{"--headless", "--screen", "1920"}, "--screen needs"},
      {{"--headless", "--screen", "0x100"}, "--screen needs"},
      {{"--headless", "--max-frames", "0"}, "--max-frames needs"},
      {{"--headless", "--script"}, "--script needs"},
      {{"--summarize"}, "--summarize needs"},
      {{"--headless", "--fast"}, "unknown option --fast"},
      {{"--bot"}, "--bot needs --headless"},
      {{"--headless", "--bot", "--script", "s.txt"}, "--bot and --script"},
      {{"--headless", "--bot", "--skill", "0"}, "--skill needs 1 to 5"},
      {{"--headless", "--bot", "--skill", "6"}, "--skill needs 1 to 5"},
      {{"--headless", "--name", "Ada"}, "--name needs --bot"},
      {{"--headless", "--room", "Dock"}, "--room needs --bot"},
      {{"--headless", "--bot", "--mode", "CTF"}, "--mode needs TDM or FFA"},
      {{"--headless", "--bot", "--kill-limit", "0"}, "--kill-limit needs"},
      {{"--headless", "--bots", "16"}, "--bots needs 0 to 15"},
      {{"--headless", "--rounds", "0"}, "--rounds needs"},
  };
  for (const auto& [args, wanted] : cases) {
    // A new string for each row, so a message left by an earlier row cannot satisfy this one.
    std::string error;
    EXPECT_FALSE(ParsedOptions(args, &error).has_value()) << wanted;
    // rfind with position 0 can match only at the very start, so this is a prefix test; what
    // follows the prefix is left open.
    EXPECT_EQ(error.rfind(wanted, 0), 0u) << "got: " << error;
  }
}

}  // namespace
}  // namespace skarnhold
