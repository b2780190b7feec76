/*
 * Parses the command line into ClientOptions, or gives an error message and no options at all.
 * ParseOptions walks the arguments once, checking each value as it is read through the small
 * parsers below, and notes the mode switches as flags. After the walk it picks one mode from those
 * flags and then checks which options may go together. Those last checks depend on the mode, so
 * they can't run earlier, and this also makes the order of options on the command line irrelevant
 * to them.
 */
#include "apps/skarnhold/options.h"

#include <charconv>
#include <cmath>
#include <type_traits>

#include "engine/core/float_chars.h"

namespace skarnhold {
namespace {

// Accepts a string only when the whole of it is one number in the range of T. An empty string,
// trailing characters as in "12ms", and a value too large for T all fail.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  const char* end = s.data() + s.size();
  std::from_chars_result r{};
  // Floating-point text goes through the engine's own converter, integers through the standard
  // one; both report in the same result type.
  if constexpr (std::is_floating_point_v<T>) {
    r = engine::FloatFromChars(s.data(), end, out);
  } else {
    r = std::from_chars(s.data(), end, out);
  }
  const auto [ptr, ec] = r;
  // The pointer check is what refuses trailing text, since conversion stops without an error at
  // the first character it can't use.
  return !s.empty() && ec == std::errc() && ptr == end;
}

// May have set the outputs even when it returns false, so callers must drop them on failure.
bool ParseHostPort(const std::string& s, std::string& host, int& port) {
  // Splits at the last colon, so a host may contain colons itself: "::1:5000" gives host "::1" and
  // port 5000. A colon at the start means an empty host and is refused.
  const std::size_t colon = s.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = s.substr(0, colon);
  // The port is read as an int, so 70000 parses and is then refused by the range; 0 is refused
  // too.
  return ParseNumber(s.substr(colon + 1), port) && port > 0 && port < 65536;
}

bool ParseSize(const std::string& s, int& width, int& height) {
  // Splits at the first lower-case x: "1280x720" gives 1280 and 720. In "1x2x3" the second part is
  // "2x3", which ParseNumber refuses.
  const std::size_t x = s.find('x');
  if (x == std::string::npos) return false;
  return ParseNumber(s.substr(0, x), width) && ParseNumber(s.substr(x + 1), height) && width > 0 && height > 0 &&
         width <= 16384 && height <= 16384;
}

}  // namespace

// The defaults and limits here are plain text, so a change to ClientOptions or to a check in
// ParseOptions has to be repeated by hand.
std::string Usage() {
  return "usage: skarnhold [options]              play in a window\n"
         "       skarnhold --headless [options]   run one peer without a window\n"
         "       skarnhold --headless --demo        run the engine demo\n"
         "       skarnhold --summarize TRACE...     print what headless runs saw, and a match report per\n"
         "                                          player whose own trace is given\n"
         "\n"
         "options:\n"
         "  --relay HOST:PORT    relay to use (default: start one on loopback, on a free port)\n"
         "  --store PATH|none    persistent store file (default: the user's config directory)\n"
         "  --seed N             random seed (default: a new one each run, written to the trace)\n"
         "  --frame-time SECS    duration of one frame (default 1/60)\n"
         "  --script PATH        commands to run, one per line\n"
         "  --trace PATH         write a JSON-lines trace ('-': standard output)\n"
         "  --screen WxH         screen (or window) size in pixels (default 1280x720)\n"
         "  --max-frames N       stop after N frames\n"
         "  --max-time SECS      stop after SECS of game time\n"
         "  --unpaced            run frames as fast as possible instead of following the clock\n"
         "  --content DIR        content directory (default: the one built in)\n"
         "  --screenshot PATH    window: write the last frame as a PNG when the run ends\n"
         "  --no-sound           window: leave the audio device alone\n"
         "  --frame-figures      window: print the last frames' times as 'name value unit' at the end\n"
         "\n"
         "bots:\n"
         "  --bot                a bot plays this peer: it joins a room and plays until the room closes\n"
         "                       or a limit is reached\n"
         "  --skill N            how well the bots play, 1 (a beginner beats them) to 5 (default 3)\n"
         "  --name NAME          the bot's player name\n"
         "  --room NAME          the room the bot joins, created when it is not listed (default: the\n"
         "                       first listed, or a new one)\n"
         "  --mode TDM|FFA       the game mode of a room the bot creates (default TDM)\n"
         "  --kill-limit N       the kill limit of an FFA room the bot creates\n"
         "  --bots N             N more bots in this process that join this peer's room; in the window,\n"
         "                       this peer's room is created for it and the bots join it\n"
         "  --rounds N           end the run once N rounds have ended, printing the kill feed, the\n"
         "                       scoreboard, the winner and the match report per player\n";
}

// Stops at the first bad argument. A repeated option overwrites its earlier value, except that
// trace paths from several --summarize add up.
std::optional<ClientOptions> ParseOptions(const std::vector<std::string>& args, std::string* error) {
  ClientOptions o;
  bool headless = false, demo = false, help = false, summarize = false;
  // Lets each check report and leave in a single return; a caller that passes null for the error
  // just gets no message.
  auto fail = [&](const std::string& message) -> std::optional<ClientOptions> {
    if (error != nullptr) *error = message;
    return std::nullopt;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves the loop's index past it, so it isn't read as an option.
    // It is taken whatever it looks like: "--name --bot" names the bot "--bot". As the last
    // argument, an option has no value and this returns false.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      headless = true;
    } else if (a == "--demo") {
      demo = true;
    } else if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--summarize") {
      // Takes arguments up to the next one that begins with "--", so options may follow the
      // traces. A single dash doesn't end the list.
      summarize = true;
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.traces.push_back(args[++i]);
      if (o.traces.empty()) return fail("--summarize needs at least one trace file");
    } else if (a == "--relay") {
      if (!value(v) || !ParseHostPort(v, o.relayHost, o.relayPort)) return fail("--relay needs HOST:PORT");
    } else if (a == "--store") {
      if (!value(v) || v.empty()) return fail("--store needs a path or 'none'");
      if (v == "none") o.memoryStore = true;
      else o.storePath = v;
    } else if (a == "--seed") {
      std::uint64_t seed = 0;
      // The type is unsigned, so a minus sign fails to parse instead of wrapping to a huge seed.
      if (!value(v) || !ParseNumber(v, seed)) return fail("--seed needs a non-negative integer");
      o.seed = seed;
    } else if (a == "--frame-time") {
      // The finite test is needed besides the range, because NaN compares false with both limits
      // and would pass them.
      if (!value(v) || !ParseNumber(v, o.frameSeconds) || !std::isfinite(o.frameSeconds) || o.frameSeconds <= 0 ||
          o.frameSeconds > 1)
        return fail("--frame-time needs seconds above 0 and at most 1");
    } else if (a == "--script") {
      if (!value(o.scriptPath) || o.scriptPath.empty()) return fail("--script needs a path");
    } else if (a == "--trace") {
      if (!value(o.tracePath) || o.tracePath.empty()) return fail("--trace needs a path");
    } else if (a == "--screen") {
      if (!value(v) || !ParseSize(v, o.screenWidth, o.screenHeight)) return fail("--screen needs WIDTHxHEIGHT");
    } else if (a == "--max-frames") {
      if (!value(v) || !ParseNumber(v, o.maxFrames) || o.maxFrames <= 0)
        return fail("--max-frames needs a positive integer");
    } else if (a == "--max-time") {
      // Infinity and NaN would both get past the comparison with 0, so they are refused by name.
      if (!value(v) || !ParseNumber(v, o.maxSeconds) || !std::isfinite(o.maxSeconds) || o.maxSeconds <= 0)
        return fail("--max-time needs positive seconds");
    } else if (a == "--unpaced") {
      o.paced = false;
    } else if (a == "--content") {
      if (!value(o.contentDir) || o.contentDir.empty()) return fail("--content needs a directory");
    } else if (a == "--screenshot") {
      if (!value(o.screenshotPath) || o.screenshotPath.empty()) return fail("--screenshot needs a path");
    } else if (a == "--no-sound") {
      o.sound = false;
    } else if (a == "--frame-figures") {
      o.frameFigures = true;
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--skill") {
      // The range is checked here along with the parse, so a skill given on the command line is
      // from 1 to 5.
      if (!value(v) || !ParseNumber(v, o.skill) || o.skill < 1 || o.skill > 5) return fail("--skill needs 1 to 5");
    } else if (a == "--name") {
      if (!value(o.botName) || o.botName.empty()) return fail("--name needs a player name");
    } else if (a == "--room") {
      if (!value(o.roomName) || o.roomName.empty()) return fail("--room needs a room name");
    } else if (a == "--mode") {
      if (!value(o.roomMode) || (o.roomMode != "TDM" && o.roomMode != "FFA")) return fail("--mode needs TDM or FFA");
    } else if (a == "--kill-limit") {
      if (!value(v) || !ParseNumber(v, o.killLimit) || o.killLimit <= 0)
        return fail("--kill-limit needs a positive integer");
    } else if (a == "--bots") {
      // 0 is allowed and means no more bots, unlike the counts above and below, which must be
      // positive.
      if (!value(v) || !ParseNumber(v, o.extraBots) || o.extraBots < 0 || o.extraBots > 15)
        return fail("--bots needs 0 to 15");
    } else if (a == "--rounds") {
      if (!value(v) || !ParseNumber(v, o.rounds) || o.rounds <= 0) return fail("--rounds needs a positive integer");
    } else {
      // Bare words end up here too, as no positional arguments exist outside --summarize.
      return fail("unknown option " + a);
    }
  }
  // The first match wins, so help beats summarize, then demo, then headless: "--headless --demo"
  // runs the demo. With none of them given, the game opens a window. Help is chosen only after the
  // walk, so a bad option beside --help is still an error.
  if (help) o.mode = ClientOptions::Mode::Help;
  else if (summarize) o.mode = ClientOptions::Mode::Summarize;
  else if (demo) o.mode = ClientOptions::Mode::Demo;
  else if (headless) o.mode = ClientOptions::Mode::Headless;
  else o.mode = ClientOptions::Mode::Window;
  // Compared with the chosen mode and not the headless flag, so the demo and summaries refuse it
  // as well.
  if (!o.screenshotPath.empty() && o.mode != ClientOptions::Mode::Window)
    return fail("--screenshot needs the window (leave out --headless)");
  if (o.frameFigures && o.mode != ClientOptions::Mode::Window)
    return fail("--frame-figures needs the window (leave out --headless)");
  // Concerns the bot that plays this peer; --bots isn't tested here and stays usable in a window.
  if (o.bot && o.mode != ClientOptions::Mode::Headless) return fail("--bot needs --headless");
  if (o.bot && !o.scriptPath.empty()) return fail("--bot and --script would both play the peer; choose one");
  // A filled value shows that the option was given, because the walk refuses empty names and
  // limits below 1. Skill and room mode aren't in this list and are accepted without --bot.
  for (const auto& [given, name] : {std::pair{!o.botName.empty(), "--name"}, std::pair{!o.roomName.empty(), "--room"},
                                    std::pair{o.killLimit > 0, "--kill-limit"}})
    if (given && !o.bot) return fail(std::string(name) + " needs --bot");
  return o;
}

}  // namespace skarnhold
