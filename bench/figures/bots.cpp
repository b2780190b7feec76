// Bots: a 16-peer, ten-minute match simulated in one process on one thread (each peer a bot,
// through the connect menu into one room on the first map, the relay on the in-process network),
// as game time over wall time; and one bot's thinking per frame of that match.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/bots/bot.h"
#include "game/match/room_controller.h"
#include "game/player/soldier_ownership.h"
#include "net/package/network_client.h"
#include "report.h"
#include "testing/match/match_harness.h"

namespace {

// SKARNHOLD_BENCH_MATCH_SECONDS shortens the measured match, for a profiler's run (callgrind
// with --toggle-collect on this function counts only the match itself).
double MatchSeconds() {
  const char* text = std::getenv("SKARNHOLD_BENCH_MATCH_SECONDS");
  const double seconds = text != nullptr ? std::atof(text) : 0;
  return seconds > 0 ? seconds : 600;
}

[[gnu::noinline]] void PlayMeasuredMatch(game::testing::MatchHarness& match, double seconds) { match.Advance(seconds); }

// A bot whose every turn is timed where the engine gives it, at the end of each frame of the
// match (a turn replayed outside its frame finds its timers not due and does next to nothing).
class TimedBot final : public engine::Module {
 public:
  static constexpr engine::ModuleStage kStage = engine::ModuleStage::Game;
  TimedBot(engine::Engine& engine, game::bots::BotOptions options) : bot_(engine, std::move(options)) {}
  void OnSceneLoaded(int buildIndex) override { bot_.OnSceneLoaded(buildIndex); }
  void OnFrameEnd() override {
    const auto start = std::chrono::steady_clock::now();
    bot_.OnFrameEnd();
    seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++turns_;
  }
  void Restart() { seconds_ = 0, turns_ = 0; }
  double MeanSeconds() const { return turns_ > 0 ? seconds_ / static_cast<double>(turns_) : 0; }

 private:
  game::bots::Bot bot_;
  double seconds_ = 0;
  long turns_ = 0;
};

}  // namespace

void Figures_bots(bench::Report& report) {
  constexpr int kPeers = 16;
  constexpr double kFrame = 1.0 / 30;
  const double matchSeconds = MatchSeconds();
  game::testing::MatchHarness match(9, kFrame);
  constexpr int kTimed = 3;
  TimedBot* timed = nullptr;
  for (int i = 0; i < kPeers; ++i) {
    game::testing::Peer& peer = match.AddPeer();
    game::bots::LobbyPlan plan;
    plan.playerName = "Bot" + std::to_string(i + 1);
    plan.roomName = "Bench Match";
    plan.createWhenNone = i == 0;
    const game::bots::BotOptions options{.skill = 1 + i % 5, .lobby = plan, .seed = static_cast<std::uint64_t>(i + 1)};
    if (i == kTimed) timed = &peer.Engine().Emplace<TimedBot>(options);
    else peer.Engine().Emplace<game::bots::Bot>(options);
    if (i == 0 && !match.RunUntil([&] { return peer.Net().CurrentRoom() != nullptr; }, 60)) {
      report.Print("bots_host_did_not_create_the_room", 1, "");
      return;
    }
  }
  const bool gathered = match.RunUntil(
      [&] {
        const net::RoomState* room = match[0].Net().CurrentRoom();
        if (room == nullptr || static_cast<int>(room->players.size()) < kPeers) return false;
        for (std::size_t i = 0; i < match.PeerCount(); ++i)
          if (game::FindLocalSoldier(match[i].Engine()) == nullptr) return false;
        return true;
      },
      120);
  if (!gathered) {
    report.Print("bots_did_not_all_spawn", 1, "");
    return;
  }

  timed->Restart();
  const auto start = std::chrono::steady_clock::now();
  const double from = match.Now();
  PlayMeasuredMatch(match, matchSeconds);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  report.Print("match_16_peers_realtime_ratio", (match.Now() - from) / wall, "x");

  // A bot's whole turn of a frame (senses, decisions, steering, input, windows), on average over
  // the match's frames.
  report.Print("bot_think", timed->MeanSeconds() * 1e6, "us");
}
