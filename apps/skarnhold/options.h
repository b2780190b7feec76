#pragma once
// Command line of the game client.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skarnhold {

struct ClientOptions {
  enum class Mode { Help, Window, Headless, Demo, Summarize };
  Mode mode = Mode::Help;

  // Relay to connect to; empty host: start an embedded relay on loopback on a free port.
  std::string relayHost;
  int relayPort = 0;
  std::string storePath;  // empty: the user's config directory
  bool memoryStore = false;  // --store none: keep nothing between runs
  std::optional<std::uint64_t> seed;  // none: drawn from the system's entropy at start
  double frameSeconds = 1.0 / 60.0;
  std::string scriptPath;
  std::string tracePath;  // "-" for standard output
  int screenWidth = 1280;
  int screenHeight = 720;
  std::int64_t maxFrames = 0;  // 0: no limit
  double maxSeconds = 0;  // game seconds; 0: no limit
  bool paced = true;  // frames follow the wall clock
  std::string contentDir;  // empty: the built-in content directory
  std::vector<std::string> traces;  // --summarize
  std::string screenshotPath;  // window: a PNG of the last frame, written when the run ends
  bool sound = true;  // window: play through the audio device
  bool frameFigures = false;  // window: print the recent frames' times as figures when the run ends
  // --- bots ---
  bool bot = false;  // a bot plays this peer
  int skill = 3;  // of every bot of the run, 1..5
  std::string botName;  // empty: the profile's
  std::string roomName;  // the room a bot joins, or creates when it is not listed; empty: the first listed
  std::string roomMode = "TDM";  // of a room a bot creates
  int killLimit = -1;  // of an FFA room a bot creates; -1: the menu's default
  int extraBots = 0;  // bot peers run in this process that join this peer's room
  int rounds = 0;  // the run ends once this many rounds have ended; 0: no such end
};

// Parses argv; on an error returns nothing and sets `error`.
std::optional<ClientOptions> ParseOptions(const std::vector<std::string>& args, std::string* error);
std::string Usage();

}  // namespace skarnhold
