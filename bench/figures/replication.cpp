// Replication: one frame's work of 16 other players' soldiers on one peer (interpolation, aim,
// weapon, name label, footsteps and the body's motion; and the body's animation where it has
// one), seventeen peers in one room on the in-process network; and the bytes one state sample
// takes on the wire, as the owner sends it and as the relay passes it on.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/combat/player_network.h"
#include "game/match/room_controller.h"
#include "game/player/soldier_motion.h"
#include "game/settings/properties.h"
#include "net/package/network_client.h"
#include "net/package/network_identity.h"
#include "net/protocol/messages.h"
#include "report.h"
#include "testing/match/match_harness.h"

namespace {

void StateSampleBytes(bench::Report& report, game::PlayerNetwork& soldier) {
  net::StateStream stream = net::StateStream::Writer();
  soldier.OnSerializeState(stream, net::MessageInfo{});
  net::msg::State state;
  state.viewId = 1001;
  state.sequence = 123456;
  state.values = stream.Values();
  std::vector<std::uint8_t> sent, relayed;
  std::string error;
  if (state.values.empty() || !net::Encode(net::ClientMessage(state), sent, &error)) {
    report.Print("state_sample_not_encoded", 1, error);
    return;
  }
  net::StateView view;
  if (const std::string why = net::ReadStateInPlace(sent, view); !why.empty()) {
    report.Print("state_sample_not_read", 1, why);
    return;
  }
  net::WriteStateSample(7, view, 1234.5, relayed);
  report.Print("state_sample_wire_bytes", static_cast<double>(sent.size()), "bytes");
  report.Print("state_sample_relayed_bytes", static_cast<double>(relayed.size()), "bytes");
}

}  // namespace

void Figures_replication(bench::Report& report) {
  constexpr int kOthers = 16;
  constexpr double kFrame = 1.0 / 60;
  game::testing::MatchHarness match(5, kFrame);
  std::vector<engine::Engine*> peers;
  game::testing::RoomSpec spec;
  spec.maxPlayers = kOthers + 1;
  spec.teamASpawns = spec.teamBSpawns = kOthers / 2;
  for (int i = 0; i <= kOthers; ++i) peers.push_back(&match.JoinRoom("Player" + std::to_string(i + 1), spec).Engine());
  for (int i = 1; i <= kOthers; ++i)
    peers[static_cast<std::size_t>(i)]->FindObjectsOfType<game::RoomController>().front()->PrepareRespawn(
        i % 2 == 0 ? game::props::team::kA : game::props::team::kB, true);
  engine::Engine& watcher = *peers.front();
  std::vector<game::PlayerNetwork*> copies;
  const bool spawned = match.RunUntil(
      [&] {
        copies.clear();
        for (game::PlayerNetwork* p : watcher.FindObjectsOfType<game::PlayerNetwork>())
          if (!p->isMine && !p->Object().DestroyRequested()) copies.push_back(p);
        return static_cast<int>(copies.size()) == kOthers;
      },
      30);
  if (!spawned) {
    report.Print("replication_soldiers_did_not_spawn", 1, "");
    return;
  }
  match.Advance(1);  // every copy has samples to interpolate between
  game::PlayerNetwork* own = nullptr;
  for (game::PlayerNetwork* p : peers[1]->FindObjectsOfType<game::PlayerNetwork>())
    if (p->isMine) own = p;
  if (own != nullptr) StateSampleBytes(report, *own);

  // The frame's work of the copies, without the network dispatch and the rest of the peer.
  const double frame = bench::Report::MedianSeconds(201, 20, [&] {
    for (game::PlayerNetwork* copy : copies) copy->Update();
    for (game::PlayerNetwork* copy : copies)
      if (engine::GameObject* body = copy->soldierAnimation.Get())
        for (engine::Component* c : body->GetComponents<engine::Component>())
          if (dynamic_cast<game::SoldierBody*>(c) != nullptr && c->IsActiveAndEnabled()) c->LateUpdate();
  });
  report.Print("remote_soldiers_16", frame * 1e6, "us");
}
